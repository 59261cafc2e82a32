// velkaro-capture: runs the program, unchanged, over the headless back end on
// a virtual clock and writes chosen frames as PNG pictures or one GIF.
//
//   velkaro-capture --frames LIST [--png FILE] [--gif FILE]
//                   [--fps N] [--mode 1-7] [--key WHEN:KEY]...
//
// LIST  frame numbers (the picture after that many flips): N, A-B or A-B/STEP,
//       comma-separated.
// FILE  for --png with more than one frame, "%d" in the name becomes the
//       frame number.
// WHEN  milliseconds of virtual time, or fN: once N frames have been flipped.
// KEY   a digit, a letter, space or esc.
// --mode presses that mode key before the first frame; --fps (default 60)
// sets the virtual time each flip takes. The same arguments give the same
// files, byte for byte.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gif.h"
#include "headless.h"
#include "image.h"

// Declared here and called directly from main below, so the program's own entry point runs inside
// this process after all headless settings, keys and the flip callback have been set up.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

namespace {

// Prints the problem and the usage text to stderr and exits with status 2, so every argument error
// ends the run before the program starts; being noreturn lets callers such as VirtualKey end
// without a return statement.
[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "velkaro-capture: %s\n"
                 "usage: velkaro-capture --frames LIST [--png FILE] [--gif FILE] [--fps N] [--mode 1-7]\n"
                 "                       [--key WHEN:KEY]...\n"
                 "  LIST: N, A-B or A-B/STEP, comma-separated; WHEN: milliseconds or fN (after N flips)\n",
                 problem.c_str());
    std::exit(2);
}

// Accepts only 1 to 12 decimal digits, so signs, spaces and empty text are refused, and the
// largest value, 999999999999, stays far inside the uint64_t range that strtoull returns.
uint64_t Number(const std::string& text, const char* what) {
    if (text.empty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        Usage(std::string("not a number for ") + what + ": \"" + text + "\"");
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::set<uint64_t> ParseFrames(const std::string& list) {
    std::set<uint64_t> frames;
    size_t at = 0;
    // Using <= lets a trailing comma produce one last empty item, which Number then refuses; the
    // loop ends through the break once no comma is left.
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        uint64_t step = 1;
        // The step is split off before the range, so "10-20/5" becomes the range "10-20" with step
        // 5.
        if (size_t slash = item.find('/'); slash != std::string::npos) {
            step = Number(item.substr(slash + 1), "--frames step");
            item.resize(slash);
        }
        uint64_t first, last;
        if (size_t dash = item.find('-'); dash != std::string::npos) {
            first = Number(item.substr(0, dash), "--frames");
            last = Number(item.substr(dash + 1), "--frames");
        } else {
            first = last = Number(item, "--frames");
        }
        // Frame 0 is refused because frames count flips, and a picture exists only after the first
        // flip.
        if (first == 0 || last < first || step == 0) Usage("frames count from 1, in rising ranges: " + list);
        // For "3-10/3" this inserts 3, 6 and 9; the set drops duplicates between items and keeps
        // frames rising, which main relies on to find the last one.
        for (uint64_t f = first; f <= last; f += step) frames.insert(f);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return frames;
}

unsigned VirtualKey(std::string name) {
    // Letters are uppercased because Windows virtual-key codes for letters and digits are their
    // uppercase ASCII codes, so "b" and "B" both give 0x42.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "SPACE") return VK_SPACE;
    if (name == "ESC" || name == "ESCAPE") return VK_ESCAPE;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    Usage("unknown key \"" + name + "\" (a digit, a letter, space or esc)");
}

// "f12" becomes a trigger after 12 flips and "700" one at 700 ms of virtual time; a lone "f"
// reaches Number with empty text and is refused.
headless::Trigger ParseWhen(const std::string& when) {
    if (!when.empty() && (when[0] == 'f' || when[0] == 'F'))
        return headless::AfterFrames(Number(when.substr(1), "--key frames"));
    return headless::AtMs(Number(when, "--key time"));
}

// Only the first "%d" is replaced, so "shot-%d.png" for frame 7 gives "shot-7.png"; a name without
// it comes back unchanged.
std::string FileFor(const std::string& pattern, uint64_t frame) {
    std::string name = pattern;
    size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(frame));
    return name;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed write or a failed close both make
    // the result false.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::set<uint64_t> wanted;
    std::string png, gif;
    uint64_t fps = 60;
    int mode = 0;
    struct ScriptedKey {
        headless::Trigger when;
        unsigned key;
    };
    std::vector<ScriptedKey> keys;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Consumes the next argument by advancing i, so the loop does not read it again; a flag
        // given last has no value and ends the run.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--frames") {
            // Repeated --frames options add to the same set.
            auto more = ParseFrames(value());
            wanted.insert(more.begin(), more.end());
        } else if (arg == "--png") {
            png = value();
        } else if (arg == "--gif") {
            gif = value();
        } else if (arg == "--fps") {
            fps = Number(value(), "--fps");
            if (fps == 0 || fps > 1000000) Usage("--fps must be 1 to 1000000");
        } else if (arg == "--mode") {
            mode = static_cast<int>(Number(value(), "--mode"));
            if (mode < 1 || mode > 7) Usage("--mode must be 1 to 7");
        } else if (arg == "--key") {
            std::string trigger = value();
            size_t colon = trigger.find(':');
            if (colon == std::string::npos) Usage("--key wants WHEN:KEY, not \"" + trigger + "\"");
            keys.push_back({ParseWhen(trigger.substr(0, colon)), VirtualKey(trigger.substr(colon + 1))});
        } else {
            Usage("unknown argument \"" + arg + "\"");
        }
    }
    if (wanted.empty()) Usage("no --frames given");
    if (png.empty() && gif.empty()) Usage("nothing to write: give --png and/or --gif");
    // Without "%d" every frame would be written to the same name, each replacing the one before.
    if (!png.empty() && wanted.size() > 1 && png.find("%d") == std::string::npos)
        Usage("--png needs \"%d\" in its name for more than one frame");

    // Each flip and the one empty poll before it make up one frame period.
    uint64_t period = 1000000 / fps;
    // At 60 fps the period is 16666 µs, split into a 1 µs poll and a 16665 µs flip; at 1000000 fps
    // the period is 1 µs, so the poll takes none of it.
    uint64_t idle = period > 1 ? 1 : 0;
    headless::SetIdleMicros(idle);
    headless::SetFrameMicros(period - idle);
    // The set is ordered, so rbegin is the largest wanted frame.
    uint64_t last = *wanted.rbegin();
    // Ten minutes of virtual time, or for long captures 1000 periods past the last frame plus a
    // minute; for frame 150 at 60 fps that is 1150 × 16666 + 60000000 = 79165900 µs, so the ten
    // minutes apply.
    headless::SetTimeLimitMicros(std::max<uint64_t>(600000000ull, (last + 1000) * period + 60000000ull));

    // Mode 3 presses the key '3' before any flip, queued ahead of the scripted keys.
    if (mode) headless::Key(headless::AfterFrames(0), '0' + mode);
    for (const ScriptedKey& k : keys) headless::Key(k.when, k.key);
    // Escape is queued for the flip that makes the last wanted frame, so it comes only after every
    // picture has been taken.
    headless::Key(headless::AfterFrames(last), VK_ESCAPE);

    std::vector<capture::IndexedImage> frames;
    frames.reserve(wanted.size());
    headless::OnFlip([&](uint64_t flips) {
        // The count passed in is the number of flips so far, the same numbering --frames uses.
        if (!wanted.count(flips)) return;
        const headless::Screen& screen = headless::LastScreen();
        capture::IndexedImage image;
        image.width = screen.width;
        image.height = screen.height;
        image.pixels = screen.pixels;
        // The screen's Windows palette entries are reduced to plain RGB; the alpha-like flags byte
        // is dropped.
        for (int c = 0; c < 256; ++c)
            image.palette[c] = {screen.palette[c].peRed, screen.palette[c].peGreen, screen.palette[c].peBlue};
        // The virtual time of each capture is kept for the GIF writer's frame delays.
        image.micros = headless::NowMicros();
        image.frame = flips;
        frames.push_back(std::move(image));
    });

    // WinMain gets no instance handles and an empty command line; its return code is reported only
    // when frames are missing.
    int code = WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    for (const auto& box : headless::MessageBoxes())
        std::fprintf(stderr, "velkaro-capture: the program showed a message: %s\n", box.text.c_str());
    // Fewer frames than wanted means the program returned before flipping the last wanted frame.
    if (frames.size() != wanted.size()) {
        std::fprintf(stderr, "velkaro-capture: the program ended (code %d) after %llu frames, before frame %llu\n",
                     code, static_cast<unsigned long long>(headless::Flips()), static_cast<unsigned long long>(last));
        return 1;
    }
    for (const auto& f : frames) {
        // Sizes may differ between PNGs, each of which carries its own, but a GIF has one screen
        // size for all its frames.
        if (f.width == frames.front().width && f.height == frames.front().height) continue;
        if (!gif.empty()) {
            std::fprintf(stderr, "velkaro-capture: the display mode changed within the GIF's frames\n");
            return 1;
        }
    }

    if (!png.empty()) {
        // Frames go out in capture order; the first failure stops the run and leaves the files
        // already written in place.
        for (const auto& f : frames) {
            std::string error, name = FileFor(png, f.frame);
            if (!capture::WritePng(name, f, &error)) {
                std::fprintf(stderr, "velkaro-capture: %s\n", error.c_str());
                return 1;
            }
            std::printf("%s: frame %llu, %dx%d\n", name.c_str(), static_cast<unsigned long long>(f.frame), f.width,
                        f.height);
        }
    }
    if (!gif.empty()) {
        if (!WriteFile(gif, capture::EncodeGif(frames))) {
            std::fprintf(stderr, "velkaro-capture: cannot write %s\n", gif.c_str());
            return 1;
        }
        std::printf("%s: %zu frames from %llu to %llu, %dx%d\n", gif.c_str(), frames.size(),
                    static_cast<unsigned long long>(frames.front().frame),
                    static_cast<unsigned long long>(frames.back().frame), frames.front().width, frames.front().height);
    }
    return 0;
}
