/*
 * Shows a message box for code page 1251 text by converting the text and caption to UTF-16 and
 * calling MessageBoxW.
 */
#include "platform.h"

#include <string>

namespace {

const UINT kProgramCodePage = 1251;

std::wstring FromProgramText(LPCSTR text) {
    if (text == NULL) {
        return std::wstring();
    }
    // The first call only measures. With -1 the count includes the terminating zero, which the
    // resize below drops. A failed conversion gives an empty string.
    int length = MultiByteToWideChar(kProgramCodePage, 0, text, -1, NULL, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kProgramCodePage, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

}  // namespace

int WINAPI VelkaroMessageBox1251(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    std::wstring wideText = FromProgramText(text);
    std::wstring wideCaption = FromProgramText(caption);
    // A null caption stays null rather than becoming an empty title.
    return MessageBoxW(window, wideText.c_str(), caption != NULL ? wideCaption.c_str() : NULL, type);
}
