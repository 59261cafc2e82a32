#include "input_map.h"

namespace inputmap {

keys::Key KeyOfScan(int scancode) {
    using keys::Key;
    if (scancode >= ScanA && scancode <= ScanZ) return keys::Letter(char('A' + scancode - ScanA));
    if (scancode >= Scan1 && scancode <= Scan9) return keys::Digit(1 + scancode - Scan1);
    if (scancode == Scan0) return Key::Digit0;
    if (scancode >= ScanKp1 && scancode <= ScanKp9) return keys::Numpad(1 + scancode - ScanKp1);
    if (scancode == ScanKp0) return Key::Numpad0;
    if (scancode >= ScanF1 && scancode <= ScanF12) return keys::Function(1 + scancode - ScanF1);
    switch (scancode) {
    case ScanReturn: return Key::Return;
    case ScanEscape: return Key::Escape;
    case ScanBackspace: return Key::Backspace;
    case ScanTab: return Key::Tab;
    case ScanSpace: return Key::Space;
    case ScanRight: return Key::Right;
    case ScanLeft: return Key::Left;
    case ScanDown: return Key::Down;
    case ScanUp: return Key::Up;
    case ScanLCtrl: return Key::LeftCtrl;
    case ScanRCtrl: return Key::RightCtrl;
    case ScanLShift: return Key::LeftShift;
    case ScanRShift: return Key::RightShift;
    case ScanLAlt: return Key::LeftAlt;
    case ScanRAlt: return Key::RightAlt;
    default: return Key::Other;
    }
}

}  // namespace inputmap
