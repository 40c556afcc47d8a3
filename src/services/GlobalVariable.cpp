#include "services/GlobalVariable.h"

namespace lq {

float GlobalVariable::timerad = 15.0f;

} // namespace lq
