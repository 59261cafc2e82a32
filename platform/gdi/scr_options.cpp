/*
 * Turns the screen saver's command line into an option letter and a window handle, and places its
 * windows on the monitors. ParseArguments finds the option, then hands what follows to
 * ParseHandle, which accepts only a bare decimal number within the limit. LayoutWindows picks one
 * monitor for the picture and keeps each other monitor that adds area as a black output.
 */
#include "scr_options.h"

namespace scroptions {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

uint64_t ParseHandle(const wchar_t* text, uint64_t handleMax) {
    while (IsSpace(*text)) ++text;
    uint64_t value = 0;
    const wchar_t* start = text;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        uint64_t digit = uint64_t(*text - L'0');
        // Rejects the digit that would pass handleMax. With a maximum of 255, value 25 and digit
        // 6: (255-6)/10 is 24, and 25 is more than 24, so the result is 0.
        if (value > (handleMax - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    if (text == start) return 0;
    while (IsSpace(*text)) ++text;
    return *text == L'\0' ? value : 0;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

Arguments ParseArguments(const wchar_t* text, uint64_t handleMax) {
    Arguments parsed = {0, 0};
    while (IsSpace(*text)) ++text;
    if (*text == L'\0') return parsed;
    // From here any text that does not parse leaves the option as '?'.
    parsed.option = L'?';
    if (*text != L'/' && *text != L'-') return parsed;
    ++text;
    wchar_t letter = *text;
    if (letter >= L'A' && letter <= L'Z') letter = wchar_t(letter - L'A' + L'a');
    if (letter == L'\0' || IsSpace(letter)) return parsed;
    ++text;
    // The letter must stand alone: "/sx" stays '?'.
    if (*text != L'\0' && *text != L':' && !IsSpace(*text)) return parsed;
    parsed.option = letter;
    if (*text == L':') ++text;
    parsed.window = ParseHandle(text, handleMax);
    return parsed;
}

Layout LayoutWindows(const std::vector<Monitor>& monitors, Rect fallback) {
    const Monitor* main = nullptr;
    for (const Monitor& m : monitors)
        if (m.primary && !Empty(m.area)) {
            main = &m;
            break;
        }
    // With no usable primary monitor, the first monitor with a nonempty area is taken.
    for (const Monitor& m : monitors)
        if (!main && !Empty(m.area)) main = &m;
    if (!main) return {fallback, {}};
    Layout layout{main->area, {}};
    for (const Monitor& m : monitors) {
        if (&m == main || Empty(m.area) || Inside(m.area, layout.main)) continue;
        bool mirrored = false;
        // A monitor is tested only against black outputs already kept, so the order of the list
        // decides which of two overlapping monitors stays.
        for (const Rect& output : layout.blackOutputs) mirrored = mirrored || Inside(m.area, output);
        if (!mirrored) layout.blackOutputs.push_back(m.area);
    }
    return layout;
}

}  // namespace scroptions
