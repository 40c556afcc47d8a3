#include "app/Program.h"

namespace lq {
int RunProgram(int, char**) { return 0; }
} // namespace lq
