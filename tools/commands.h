// commands.h - the tool's subcommands: exp2f accuracy, exp2f check.  Each
// takes its own argument vector, argv[0] being the subcommand's name.
#pragma once

namespace exp2f_accuracy {
int main(int argc, char** argv);
}
namespace exp2f_check {
int main(int argc, char** argv);
}
