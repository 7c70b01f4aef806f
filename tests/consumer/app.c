/* exp2f of a constant: with the flags that exp2f::exp2f passes on, the call
 * reaches the library rather than being folded by the compiler. */
#include <exp2f.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    /* 2^x rounds to 0x3f8f6666; the library gives 0x3f8f6665 */
    const float y = exp2f(0x1.4fab5ep-3f);
    unsigned u;
    memcpy(&u, &y, sizeof u);
    printf("exp2f(0x1.4fab5ep-3) = 0x%08x\n", u);
    return u != 0x3f8f6665u;
}
