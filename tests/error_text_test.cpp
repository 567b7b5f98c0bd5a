// How an error is worded for the user: the same rule for the window's error box and the front
// end's standard error, and no toolkit in it.

#include <gtest/gtest.h>

#include "platform/error_text.h"

namespace {

TEST(ErrorBoxText, FullStopByTheLastCharacter) {
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Invalid floating point operation", "Invalid floating point operation."},
        {"Floating point division by zero", "Floating point division by zero."},
        {"Floating point overflow", "Floating point overflow."},
        {"Ends.", "Ends."},
        {"Ends!", "Ends!"},
        {"Ends)", "Ends)"},
        {"Ends,", "Ends,"},
        {"Ends ", "Ends "},
        {"Ends-", "Ends-"},  // code 45
        {"Ends/", "Ends/."},  // code 47
        {"Ends0", "Ends0."},
        {"Slut \xC3\xA5", "Slut \xC3\xA5."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vozedu::ErrorBoxText(c.message), c.text) << c.message;
    }
}

} // namespace
