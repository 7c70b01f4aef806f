/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// commands.h - the subcommands of the exp2f program.  Each takes its own
// argument vector, argv[0] being the subcommand's name, and returns the
// exit status.
#pragma once

namespace exp2f_accuracy {
int main(int argc, char** argv);  // exp2f accuracy
}
namespace exp2f_check {
int main(int argc, char** argv);  // exp2f check
}
namespace exp2f_rounding {
int main(int argc, char** argv);  // exp2f rounding
}
