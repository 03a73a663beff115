// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/VTCommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "VTVersion.h"
#include "platform/audio/KDJackBackend.h"
#include "signal/SGWorkerPool.h"

namespace {

// True only when `prefix` starts `s`: rfind from position 0 can match nowhere else, so "--mode=x"
// starts with "--mode=" but "x--mode=" does not.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Locale-free, whole text, finite.
std::optional<double> parseNumber(const std::string& text) {
    // Rejects an empty text, leading spaces, a leading '+', trailing text ("2.5s" stops at 's', so
    // ptr != end), out-of-range values, and "inf" or "nan", which from_chars reads but isfinite
    // refuses; "1e3" passes as 1000.
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Wraps the text in double quotes as it stands; quotes inside it are not escaped.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// ASCII only: "--StartClock" becomes "--startclock", and bytes outside A to Z are left as they
// are.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The window's switches also written as options, in any case: "--startdacs", "--StartClock".
bool isWindowSwitch(const std::string& name) {
    const std::string n = lowered(name);
    return n == "--startdacs" || n == "--startadcs" || n == "--startclock";
}

// The options Qt's application object takes out of the arguments itself, with one dash or two;
// the window is made with them, so they must pass here. Those that take a value.
bool isQtValueOption(const std::string& bare) {
    // Matched against the name with its dashes removed and case kept, so "-style" and "--style"
    // both match but "--Style" does not.
    static const char* const names[] = {"platform", "platformpluginpath", "platformtheme",
                                        "plugin", "qwindowgeometry", "qwindowicon",
                                        "qwindowtitle", "session", "style", "stylesheet",
                                        "display", "geometry", "title", "name", "qmljsdebugger"};
    for (const char* n : names)
        if (bare == n) return true;
    return false;
}

// These are taken only in their bare form; windowOption refuses them when an "=" follows.
bool isQtFlag(const std::string& bare) {
    static const char* const names[] = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                        "testability"};
    for (const char* n : names)
        if (bare == n) return true;
    return false;
}

}  // namespace

// One pass over the arguments, in order; index 1 is the first after the program name.
class VTCommandLine::Parser {
public:
    // Keeps a reference to the arguments, so they must outlive the parser; parse() builds and runs
    // it in one expression.
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    VTCommandRequest run() {
        // --help and --version answer wherever they stand among the options.
        for (const std::string& a : args_) {
            if (a == "--") break;
            // Only the exact words count here, so "--help=x" goes on to step(), where it is
            // refused for carrying a value; a "--help" after "--" is never seen by this scan.
            // Answering first means "--render --bogus --help" still gives Help.
            if (a == "--help" || a == "-h") return only(VTCommandRequest::Action::Help);
            if (a == "--version") return only(VTCommandRequest::Action::Version);
        }
        // The loop stops at the first failure, so the error is always the first problem; step()
        // may move i_ past a value it consumes, and the loop's ++i_ then skips that value.
        for (i_ = 0; i_ < args_.size() && ok(); ++i_) step();
        if (ok() && request_.action == VTCommandRequest::Action::Render) finishRender();
        // Checked after the loop because the patch may be given before or after the options that
        // follow --play.
        if (ok() && playing() && request_.patch.empty()) fail("--play needs a patch: --play PATCH.vtx");
        return request_;
    }

private:
    bool ok() const { return request_.action != VTCommandRequest::Action::Error; }
    // Starts from a fresh request, so anything parsed before is dropped.
    VTCommandRequest only(VTCommandRequest::Action action) {
        VTCommandRequest r;
        r.action = action;
        return r;
    }
    void fail(const std::string& message) {
        request_.action = VTCommandRequest::Action::Error;
        request_.error = message;
    }
    // The main window's message for an argument it does not know, counting the program as 0.
    void badParameter() {
        // args_ lacks the program name, so index i_ is argv[i_ + 1]: in "prog --render a b c", "c"
        // is args_[3] and is reported as number 4.
        fail("Bad command line parameter number " + std::to_string(i_ + 1) + ": " +
             quoted(args_[i_]));
    }
    bool rendering() const { return request_.action == VTCommandRequest::Action::Render; }
    bool playing() const { return request_.action == VTCommandRequest::Action::Play; }
    // True for every action but Window, Error included; the window's options are taken only while
    // no mode has been chosen.
    bool tool() const { return request_.action != VTCommandRequest::Action::Window; }

    void step() {
        const std::string& a = args_[i_];
        // "-" alone names standard output (or is a document name); after "--" nothing is an
        // option.
        if (endOfOptions_ || a.size() < 2 || a[0] != '-') return operand(a);
        if (a == "--") {
            // Window mode also passes "--" on, so the window sees the same split; the tool modes
            // drop it.
            endOfOptions_ = true;
            if (!tool()) request_.windowArguments.push_back(a);
            return;
        }
        // The part before the first "=", or the whole argument: "--mode=timed" gives "--mode".
        const std::string name = a.substr(0, a.find('='));
        if (name == "--render" || name == "--play" || name == "--list-devices") {
            if (name != a) return noValueAllowed(name);
            // A mode must be the first option of its kind: a second mode, or any mode after a
            // failure, is a bad parameter. Operands seen before it have already gone to
            // windowArguments, so "prog a.vtx --render out.wav" makes out.wav the patch and
            // finishRender then asks for an output.
            if (tool()) return badParameter();
            request_.action = name == "--render" ? VTCommandRequest::Action::Render
                              : name == "--play" ? VTCommandRequest::Action::Play
                                                 : VTCommandRequest::Action::ListDevices;
            return;
        }
        if (name == "--help" || name == "--version" || name == "--no-clock" ||
            name == "--no-autoconnect" || isWindowSwitch(name)) {
            // These take no value, so "=..." is refused here before any handler below could accept
            // the bare name.
            if (name != a) return noValueAllowed(name);
        }
        // Order matters: mode-specific handlers are tried first, so an option that belongs to a
        // mode is used only when that mode was chosen earlier on the line.
        if ((rendering() || playing()) && threadsOption(a)) return;
        if (rendering() && seedOption(a)) return;
        if (rendering() && midiOption(a)) return;
        if (playing() && name == "--midi")
            return fail("--midi plays a MIDI file into a render (--render); --play takes MIDI "
                        "from devices: --midi-in NAME");
        if (rendering() && option(a)) return;
        if (playing() && playOption(a)) return;
        if (!tool() && windowOption(a)) return;
        // A known option in the wrong place gets the window's message; anything else gets a
        // getopt-style message.
        if (isKnown(name)) return badParameter();
        if (a[1] == '-') return fail("unrecognized option '" + name + "'");
        // Only the character after the dash is reported: "-xyz" gives "invalid option -- 'x'".
        return fail(std::string("invalid option -- '") + a[1] + "'");
    }

    // The options of the window: its switches, --screenshot FILE and Qt's own options.
    bool windowOption(const std::string& a) {
        const std::string name = a.substr(0, a.find('='));
        if (isWindowSwitch(name)) {
            request_.windowArguments.push_back(a);
            return true;
        }
        if (name == "--no-autoconnect") {
            request_.windowArguments.push_back(a);
            request_.autoconnect = false;
            return true;
        }
        if (name == "--jack-name") {
            // valueOf may consume the next argument, so everything from `first` through i_ is
            // forwarded: either "--jack-name=NAME" alone or "--jack-name" and "NAME".
            const std::size_t first = i_;
            std::optional<std::string> value = valueOf(a, name);
            // valueOf has already failed with a message; returning true keeps step() from
            // reporting the argument a second time.
            if (!value) return true;
            jackName(*value);
            for (std::size_t k = first; k <= i_; ++k) request_.windowArguments.push_back(args_[k]);
            return true;
        }
        if (name == "--screenshot") {
            const std::size_t first = i_;
            // The file name is forwarded unchecked; the window reads it.
            if (!valueOf(a, name)) return true;
            for (std::size_t k = first; k <= i_; ++k) request_.windowArguments.push_back(args_[k]);
            return true;
        }
        // Strips one or two dashes; step() guarantees at least two characters, so name[1] exists.
        const std::string bare = name.substr(name[1] == '-' ? 2 : 1);
        if (isQtFlag(bare) && name == a) {
            request_.windowArguments.push_back(a);
            return true;
        }
        if (!isQtValueOption(bare)) return false;
        request_.windowArguments.push_back(a);
        if (name == a) {
            // The value form with a space: "-style fusion" forwards both arguments, while
            // "-style=fusion" is forwarded whole with its value unchecked.
            if (i_ + 1 >= args_.size()) {
                fail(name + " needs a value");
                return true;
            }
            request_.windowArguments.push_back(args_[++i_]);
        }
        return true;
    }

    // An option of this program, given where it does not belong (a render option without
    // --render, say).
    static bool isKnown(const std::string& name) {
        static const char* const names[] = {"--mode",      "--preroll",        "--length",
                                            "--threads",   "--seconds",        "--device",
                                            "--input-device", "--no-clock",    "--screenshot",
                                            "--midi-in",   "--sync-in",        "--jack-name",
                                            "--no-autoconnect", "--seed",      "--bits",
                                            "--rate",      "--format",         "--dither",
                                            "--midi"};
        for (const char* n : names)
            if (name == n) return true;
        // The window's switches are known too, so "--startdacs" under --render is a bad parameter
        // rather than unrecognized.
        return isWindowSwitch(name);
    }

    void noValueAllowed(const std::string& name) {
        fail("option '" + name + "' doesn't allow an argument");
    }

    // An argument that is not an option: the patch, the output or the window's document.
    void operand(const std::string& a) {
        // --list-devices takes no operand at all.
        if (request_.action == VTCommandRequest::Action::ListDevices) return badParameter();
        if (playing()) {
            // --play takes one patch; a second operand is a bad parameter.
            if (!request_.patch.empty()) return badParameter();
            request_.patch = a;
            return;
        }
        // Window mode forwards every operand, including "/STARTDACS"-style switches, which do not
        // start with '-' and so come here.
        if (!rendering()) {
            request_.windowArguments.push_back(a);
            return;
        }
        positional(a);
    }

    // First operand is the patch, second the output ("-" reaches here because step() treats it as
    // an operand), a third is refused.
    void positional(const std::string& a) {
        if (request_.patch.empty()) {
            request_.patch = a;
        } else if (request_.output.empty()) {
            request_.output = a;
        } else {
            badParameter();
        }
    }

    // True when `a` is a render option (handled, or failed with a message).
    bool option(const std::string& a) {
        static const char* const names[] = {"--mode", "--preroll", "--length", "--bits",
                                            "--rate", "--format", "--dither"};
        for (const char* name : names) {
            const std::string n = name;
            // The name must be whole or followed by "=", so "--moderate" does not match "--mode".
            // A repeated option overwrites the earlier value, so the last one wins.
            if (a != n && !startsWith(a, (n + "=").c_str())) continue;
            std::optional<std::string> value = valueOf(a, n);
            if (!value) return true;
            if (n == "--mode") mode(*value);
            if (n == "--preroll")
                number(*value, preRoll_, "pre-roll", VTExportSettings::kMinPreRoll,
                       VTExportSettings::kMaxPreRoll);
            if (n == "--length")
                number(*value, record_, "length", VTExportSettings::kMinRecord,
                       VTExportSettings::kMaxRecord);
            if (n == "--bits" || n == "--rate" || n == "--format" || n == "--dither")
                formatOption(n, *value);
            return true;
        }
        return false;
    }

    // True when `a` is --threads (handled, or failed with a message).
    bool threadsOption(const std::string& a) {
        const std::string n = "--threads";
        if (a != n && !startsWith(a, (n + "=").c_str())) return false;
        std::optional<std::string> value = valueOf(a, n);
        if (!value) return true;
        std::optional<double> count = parseNumber(*value);
        // A whole-number test on the parsed double, so "2", "2.0" and "2e0" all give 2 while "2.5"
        // fails.
        if (!count || *count != std::floor(*count) || *count < 1.0 ||
            *count > SGWorkerPool::kMaxThreads) {
            fail("--threads must be a whole number from 1 to " +
                 std::to_string(SGWorkerPool::kMaxThreads) + ", not " + quoted(*value));
        } else {
            request_.threads = static_cast<int>(*count);
        }
        return true;
    }

    // True when `a` is --seed (handled, or failed with a message).
    bool seedOption(const std::string& a) {
        const std::string n = "--seed";
        if (a != n && !startsWith(a, (n + "=").c_str())) return false;
        std::optional<std::string> value = valueOf(a, n);
        if (!value) return true;
        std::optional<double> seed = parseNumber(*value);
        // "-0" parses as -0.0, which is not below 0.0 and equals its floor, so it passes and gives
        // seed 0.
        if (!seed || *seed != std::floor(*seed) || *seed < 0.0 || *seed > 32767.0)
            fail("--seed must be a whole number from 0 to 32767, not " + quoted(*value));
        else
            request_.seed = static_cast<std::uint32_t>(*seed);
        return true;
    }

    // True when `a` is --midi (handled, or failed with a message).
    bool midiOption(const std::string& a) {
        const std::string n = "--midi";
        if (a != n && !startsWith(a, (n + "=").c_str())) return false;
        std::optional<std::string> value = valueOf(a, n);
        if (!value) return true;
        // Unlike the render options, a second --midi fails even when it names the same file.
        if (!request_.midiFile.empty())
            fail("--midi names one MIDI file, given twice: " + quoted(request_.midiFile) +
                 " and " + quoted(*value));
        else
            request_.midiFile = *value;
        return true;
    }

    // True when `a` is an option of --play (handled, or failed with a message).
    bool playOption(const std::string& a) {
        // Compared exactly, since step() has already refused these with "=value".
        if (a == "--no-clock") {
            request_.runClock = false;
            return true;
        }
        if (a == "--no-autoconnect") {
            request_.autoconnect = false;
            return true;
        }
        static const char* const names[] = {"--seconds", "--device",  "--input-device",
                                            "--midi-in", "--sync-in", "--jack-name"};
        for (const char* name : names) {
            const std::string n = name;
            if (a != n && !startsWith(a, (n + "=").c_str())) continue;
            std::optional<std::string> value = valueOf(a, n);
            if (!value) return true;
            if (n == "--device") request_.outputDevice = *value;
            if (n == "--input-device") request_.inputDevice = *value;
            // --midi-in accumulates every device given; the other values here keep the last one.
            if (n == "--midi-in") request_.midiInputs.push_back(*value);
            if (n == "--sync-in") request_.syncInput = *value;
            if (n == "--jack-name") jackName(*value);
            if (n == "--seconds") {
                std::optional<double> seconds = parseNumber(*value);
                // Any finite positive number passes, fractions included; "inf" and "nan" have
                // already been refused by parseNumber.
                if (!seconds || *seconds <= 0.0) {
                    fail("--seconds must be a positive number, not " + quoted(*value));
                } else {
                    request_.playSeconds = seconds;
                }
            }
            return true;
        }
        return false;
    }

    // The value after "=" or the next argument; a missing or empty value is an error.
    std::optional<std::string> valueOf(const std::string& a, const std::string& name) {
        // Callers pass `a` equal to `name` or starting with `name` plus "=", so a longer `a`
        // always has the "=". "--mode=" has nothing after it and fails.
        if (a.size() > name.size()) {
            if (a.size() == name.size() + 1) {
                fail(name + " needs a value");
                return std::nullopt;
            }
            return a.substr(name.size() + 1);
        }
        // The next argument is taken as given, even one that starts with '-': "--length --mode"
        // reads "--mode" as the length, which number() then refuses.
        if (i_ + 1 >= args_.size()) {
            fail(name + " needs a value");
            return std::nullopt;
        }
        // Advancing i_ here makes run()'s loop skip the consumed value.
        return args_[++i_];
    }

    void jackName(const std::string& v) {
        // The MIDI client's suffix is passed along with the name; an empty answer means the name
        // is accepted, otherwise the answer completes the error message.
        const std::string problem = KDJackBackend::ClientNameProblem(v, kMidiClientSuffix);
        if (problem.empty()) {
            request_.jackName = v;
        } else {
            fail("--jack-name " + quoted(v) + " " + problem);
        }
    }

    void mode(const std::string& v) {
        // Exact and case-sensitive: "Pattern" fails.
        if (v == "pattern")
            request_.settings.mode = VTExportMode::Pattern;
        else if (v == "soundin")
            request_.settings.mode = VTExportMode::SoundInFile;
        else if (v == "timed")
            request_.settings.mode = VTExportMode::TimedSegment;
        else
            fail("--mode must be pattern, soundin or timed, not " + quoted(v));
    }

    void formatOption(const std::string& n, const std::string& v) {
        VTOutputFormat& f = request_.settings.format;
        if (n == "--bits") {
            if (auto sample = VTOutputFormat::sampleNamed(v))
                f.sample = *sample;
            else
                fail("--bits must be 16, 24 or 32f, not " + quoted(v));
        } else if (n == "--format") {
            // Held in container_ rather than the settings so finishRender can give --format
            // precedence over the output's name.
            if (auto container = VTOutputFormat::containerNamed(v))
                container_ = *container;
            else
                fail("--format must be wav, flac or aiff, not " + quoted(v));
        } else if (n == "--dither") {
            if (auto dither = VTOutputFormat::ditherNamed(v))
                f.dither = *dither;
            else
                fail("--dither must be none or tpdf, not " + quoted(v));
        } else {
            // A rate must be a whole number within the inclusive range: "44100.0" passes as 44100.
            std::optional<double> rate = parseNumber(v);
            if (!rate || *rate != std::floor(*rate) || *rate < VTOutputFormat::kMinRate ||
                *rate > VTOutputFormat::kMaxRate) {
                std::string text = "--rate must be a whole number of Hz from ";
                text += std::to_string(VTOutputFormat::kMinRate);
                text += " to ";
                text += std::to_string(VTOutputFormat::kMaxRate);
                text += ", not ";
                text += quoted(v);
                fail(text);
            } else {
                f.rate = static_cast<std::uint32_t>(*rate);
            }
        }
    }

    void number(const std::string& v, std::optional<double>& into, const char* what, double lo,
                double hi) {
        std::optional<double> n = parseNumber(v);
        // Both bounds are inclusive; the value is stored only when it is in range, so on failure
        // `into` keeps whatever it held.
        if (!n || *n < lo || *n > hi) {
            char range[64];
            // %g prints the bounds briefly: a bound of 10000 is printed as "10000" and 0.1 as
            // "0.1".
            std::snprintf(range, sizeof range, "%g to %g", lo, hi);
            fail(std::string("The ") + what + " must be a number from " + range + ", not " +
                 quoted(v));
            return;
        }
        into = n;
    }

    void finishRender() {
        if (request_.patch.empty() || request_.output.empty()) {
            fail("--render needs a patch and an output file: --render PATCH.vtx OUT.wav");
            return;
        }
        VTExportSettings& s = request_.settings;
        // Whether lengths count bars follows from the chosen mode, so --preroll and --length are
        // read in bars or seconds from it.
        s.inBars = vtModeCountsBars(s.mode);
        s.preRoll = preRoll_.value_or(0.0);
        // Defaults of 0 pre-roll and 1 unit of length; lengthGiven keeps apart "--length 1" and no
        // --length.
        s.record = record_.value_or(1.0);
        request_.lengthGiven = record_.has_value();
        s.seed = request_.seed;
        // The container: as asked, else as the output's name says, else WAV.
        s.format.container = container_.value_or(
            VTOutputFormat::containerOfFile(request_.output).value_or(VTOutputFormat::Container::Wav));
        // The format is checked only once the container is settled, since the sample type, rate
        // and dither may be allowed in one container and not another.
        const std::string problem = s.format.problem();
        if (!problem.empty()) {
            fail(problem);
            return;
        }
        // Standard output is streamed with the 16-bit WAV header's sizes put right at the end.
        if (request_.output == VTCommandLine::kStandardOutput && !s.format.isDefault())
            fail("standard output (\"-\") takes only 16-bit WAV at 44100 Hz without dither; "
                 "name a file for other formats");
    }

    const std::vector<std::string>& args_;
    // The shared cursor: run() and valueOf both advance it, and badParameter reports it.
    std::size_t i_ = 0;
    bool endOfOptions_ = false;
    std::optional<VTOutputFormat::Container> container_;
    VTCommandRequest request_;
    // Optional so finishRender can tell an option left out from one given as 0.
    std::optional<double> preRoll_;
    std::optional<double> record_;
};

VTCommandRequest VTCommandLine::parse(const std::vector<std::string>& arguments) {
    return Parser(arguments).run();
}

VTCommandRequest VTCommandLine::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // argv[0], the program name, is skipped, which is why badParameter adds 1.
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
    return parse(args);
}

std::string VTCommandLine::midiClientName(const std::string& jackName) {
    return jackName + kMidiClientSuffix;
}

std::string VTCommandLine::versionText() { return std::string("Vantrel ") + VANTREL_VERSION; }

std::string VTCommandLine::usage(const std::string& program) {
    // Spaces as wide as the program name, so continuation lines line up under its options: "vt"
    // gives two spaces.
    const std::string indent(program.size(), ' ');
    std::string u;
    u += "Usage: " + program + " [PATCH.vtx] [/STARTDACS] [/STARTADCS] [/STARTCLOCK]\n";
    u += "       " + indent + " [--jack-name NAME] [--no-autoconnect]\n";
    u += "       " + program + " --render PATCH.vtx OUT.wav [--mode pattern|soundin|timed]\n";
    u += "       " + indent + "          [--preroll N] [--length N] [--threads N] [--seed N]\n";
    u += "       " + indent + "          [--bits 16|24|32f] [--rate N] [--format wav|flac|aiff]\n";
    u += "       " + indent + "          [--dither none|tpdf] [--midi SONG.mid]\n";
    u += "       " + program + " --play PATCH.vtx [--seconds N] [--device NAME]\n";
    u += "       " + indent + "        [--input-device NAME] [--midi-in NAME]...\n";
    u += "       " + indent + "        [--sync-in NAME] [--jack-name NAME] [--no-autoconnect]\n";
    u += "       " + indent + "        [--no-clock] [--threads N]\n";
    u += "       " + program + " --list-devices\n";
    u += "       " + program + " --help | --version\n";
    u += "Options take their value as the next argument or after \"=\"; \"--\" ends the options.\n";
    // A raw string, kept verbatim; the newline just after its opening makes a blank line between
    // the synopsis and the details.
    u += R"(
--render plays the patch off-line into OUT.wav (stereo; 44100 Hz, 16-bit WAV unless
asked otherwise): what its SoundOut sends. It needs no display and no sound device.
OUT.wav "-" is standard output (16-bit WAV at 44100 Hz), streamed as the render goes.
  --mode pattern   lengths in bars of the patch's tempo; recording starts on a bar
                   line (the default)
  --mode soundin   lengths in seconds; the SoundIn file is rewound and starts playing
                   with the recording
  --mode timed     lengths in seconds
  --preroll N      run the patch for N bars or seconds before recording (0 to 1000,
                   default 0)
  --length N       record N bars or seconds (0.1 to 10000, default 1)
  --bits 16|24|32f samples of 16 or 24 bits, or 32-bit float, which keeps values
                   beyond full scale (default 16)
  --rate N         the file's rate in Hz (8000 to 384000, default 44100), converted
                   from the patch's 44100 Hz by libsoxr's high-quality recipe
  --format wav|flac|aiff  the file's format (default: from OUT's extension, else WAV);
                   FLAC holds 16 or 24 bits
  --dither none|tpdf  reduce to 16 or 24 bits by cutting toward zero (none, the
                   default) or with triangular dither of one step (tpdf)
  --threads N      process the patch on N threads (1 to 8; default: one fewer than
                   the processor's cores); the sound is the same on any number
  --seed N         seed with N (0 to 32767) every generator that otherwise
                   seeds itself from the clock: the test signal generator's noise,
                   the granulators' grains (DLGranulator, BubbleBlower), the dither
                   of the effects, filters and bassline, and the feedback limiters'
                   noise; two renders with the same N are the same
  --midi SONG.mid  play a Standard MIDI File (format 0 or 1) into the patch:
                   through every "MIDI In" whose outlet has a cable (on its
                   channel; its device does not matter), or, when none has, into
                   every instrument whose note input has no cable. The song starts
                   with the recording, each message at its sample; without
                   --length the render lasts as long as the song and 2 seconds
                   more (in pattern mode, whole bars)
Ctrl+C stops a render and leaves no file.

--play plays the patch live, without a window, on the stored sound devices (those of
the settings dialog) until Ctrl+C, then prints one line: seconds played, device,
latency and xruns. MIDI controllers and the clock chase work as in the window. It
changes no settings: what the options choose is for this run only.
  --seconds N          stop after N seconds
  --device NAME        play on this output device
  --input-device NAME  record from this input device
  --midi-in NAME       take MIDI controllers from this device; give it again for
                       more devices. A "MIDI In" whose own device is not there, or
                       that names none, plays the first of these devices that
                       opens
  --sync-in NAME       follow the MIDI clock of this device
  --jack-name NAME     the JACK client's name (default "Vantrel"); the MIDI ports
                       are in a client of their own, NAME followed by " MIDI"
  --no-autoconnect     leave the JACK ports unconnected
                       (the window takes these two as well)
  --no-clock           leave the transport stopped
  --threads N          process the patch on N threads (1 to 8)
A device that is not there ends the run with the list of those that are.
--list-devices prints one line per device: "out", "in" or "midi", a tab and the name
that --device, --input-device, --midi-in and --sync-in take.
)";
    return u;
}
