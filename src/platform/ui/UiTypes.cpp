/*
 * Ties the names of the UI enumerations to their numbers for the reflection system.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace lq {

void RegisterUiEnums() {
    static bool done = false;
    if (done) return;
    // Several components' registrations call this function, so calls after the first do nothing.
    done = true;
    // The numbers must follow the enum's order, which AnchorX and AnchorFromTop calculate with:
    // MiddleRight is 5, so column 5 % 3 = 2 and row 5 / 3 = 1.
    ReflectEnum<TextAnchor>({{"UpperLeft", 0},
                             {"UpperCenter", 1},
                             {"UpperRight", 2},
                             {"MiddleLeft", 3},
                             {"MiddleCenter", 4},
                             {"MiddleRight", 5},
                             {"LowerLeft", 6},
                             {"LowerCenter", 7},
                             {"LowerRight", 8}});
    ReflectEnum<RenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
    ReflectEnum<Image::Type>({{"Simple", 0}, {"Sliced", 1}});
    ReflectEnum<Text::Overflow>({{"Wrap", 0}, {"Overflow", 1}});
    ReflectEnum<ScrollRect::MovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
}

} // namespace lq
