/*
 * Registers the mask for reflection with no fields of its own.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(RectMask2D) {
    Reflect<RectMask2D>("RectMask2D");
}

} // namespace lq
