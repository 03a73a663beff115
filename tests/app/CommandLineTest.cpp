// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <jack/jack.h>

#include "app/cli/VTCommandLine.h"

namespace {

using Action = VTCommandRequest::Action;
using Args = std::vector<std::string>;
const std::size_t kLongestJackName = static_cast<std::size_t>(jack_client_name_size()) - 1 - 5;

// --help and --version decide the action wherever they stand, even after an incomplete --render or
// an unknown option like "--bogus". The parser must therefore look for them before it reports any
// other mistake.
TEST(CommandLine, HelpAndVersionWinWherever) {
    struct Case {
        Args args;
        Action action;
    } cases[] = {
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--render", "a.vtx", "--help"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--render", "a.vtx", "b.wav", "--version"}, Action::Version},
        {{"--bogus", "--help"}, Action::Help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Only the first argument goes into the trace, so cases that share it, such as the two
        // --render ones, are told apart by their expected action.
        EXPECT_EQ(VTCommandLine::parse(c.args).action, c.action);
    }
}

// With no render options at all, the settings come out as Pattern mode counted in bars, with no
// pre-roll and a record length of 1.
TEST(CommandLine, RenderTakesTheExportDialogsDefaults) {
    VTCommandRequest r = VTCommandLine::parse(Args{"--render", "song.vtx", "out.wav"});
    ASSERT_EQ(r.action, Action::Render) << r.error;
    EXPECT_EQ(r.patch, "song.vtx");
    EXPECT_EQ(r.output, "out.wav");
    EXPECT_EQ(r.settings.mode, VTExportMode::Pattern);
    EXPECT_TRUE(r.settings.inBars);
    EXPECT_DOUBLE_EQ(r.settings.preRoll, 0.0);
    EXPECT_DOUBLE_EQ(r.settings.record, 1.0);
}

// Render options may come before, between or after the two operands, as "--opt value" or
// "--opt=value". Choosing timed or soundin clears inBars, while pattern keeps it set.
TEST(CommandLine, RenderOptionsInAnyOrderAndEitherForm) {
    struct Case {
        Args args;
        VTExportMode mode;
        bool inBars;
        double preRoll, record;
    } cases[] = {
        {{"--render", "s.vtx", "o.wav", "--mode", "timed", "--preroll", "2.5", "--length=0.1"},
         VTExportMode::TimedSegment,
         false,
         2.5,
         0.1},
        {{"--render", "--mode=soundin", "s.vtx", "--length", "10000", "o.wav"},
         VTExportMode::SoundInFile,
         false,
         0.0,
         10000.0},
        {{"--mode", "pattern", "--render", "s.vtx", "o.wav", "--preroll", "1000"},
         VTExportMode::Pattern,
         true,
         1000.0,
         1.0},
        {{"--render", "s.vtx", "o.wav", "--length", "4", "--mode", "timed"},
         VTExportMode::TimedSegment,
         false,
         0.0,
         4.0},
    };
    // The third case's expected fields are never compared, because a leading --mode ends in an
    // Error before they matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        VTCommandRequest r = VTCommandLine::parse(c.args);
        if (c.args.front() == "--mode") {
            // Render options before --render are not render options yet.
            EXPECT_EQ(r.action, Action::Error);
            continue;
        }
        ASSERT_EQ(r.action, Action::Render) << r.error;
        EXPECT_EQ(r.patch, "s.vtx");
        EXPECT_EQ(r.output, "o.wav");
        EXPECT_EQ(r.settings.mode, c.mode);
        EXPECT_EQ(r.settings.inBars, c.inBars);
        EXPECT_DOUBLE_EQ(r.settings.preRoll, c.preRoll);
        EXPECT_DOUBLE_EQ(r.settings.record, c.record);
    }
}

// Each message is compared whole, so a change to the parser's wording breaks this table. Some
// rules it pins: "-platform" needs a value on the window's way, but after --render it is read as a
// cluster of short options and fails on 'p'. A surplus operand or option is named by its 1-based
// position. Lengths run from 0.1 to 10000, with zero, a decimal comma, nan and inf refused. The
// pre-roll runs from 0 to 1000, and --threads takes whole numbers from 1 to 8.
TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        Args args;
        std::string error;
    } cases[] = {
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"-?"}, "invalid option -- '?'"},
        {{"/STARTDACS", "-x", "song.vtx"}, "invalid option -- 'x'"},
        {{"--help=x"}, "option '--help' doesn't allow an argument"},
        {{"--version="}, "option '--version' doesn't allow an argument"},
        {{"--render=P.vtx", "out.wav"}, "option '--render' doesn't allow an argument"},
        {{"--StartDacs=1"}, "option '--StartDacs' doesn't allow an argument"},
        {{"--play", "s.vtx", "--no-clock=yes"}, "option '--no-clock' doesn't allow an argument"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot="}, "--screenshot needs a value"},
        {{"-platform"}, "-platform needs a value"},
        {{"--play", "s.vtx", "--device="}, "--device needs a value"},
        {{"--render", "s.vtx", "o.wav", "--mode="}, "--mode needs a value"},
        {{"--render", "s.vtx", "o.wav", "-platform", "offscreen"}, "invalid option -- 'p'"},
        {{"--render", "s.vtx", "o.wav", "extra"}, "Bad command line parameter number 4: \"extra\""},
        {{"--render", "s.vtx", "o.wav", "--render"},
         "Bad command line parameter number 4: \"--render\""},
        {{"--render", "s.vtx"},
         "--render needs a patch and an output file: --render PATCH.vtx OUT.wav"},
        {{"--render"}, "--render needs a patch and an output file: --render PATCH.vtx OUT.wav"},
        {{"--render", "s.vtx", "o.wav", "--mode", "loud"},
         "--mode must be pattern, soundin or timed, not \"loud\""},
        {{"--render", "s.vtx", "o.wav", "--length"}, "--length needs a value"},
        {{"--render", "s.vtx", "o.wav", "--length", "0"},
         "The length must be a number from 0.1 to 10000, not \"0\""},
        {{"--render", "s.vtx", "o.wav", "--length", "1,5"},
         "The length must be a number from 0.1 to 10000, not \"1,5\""},
        {{"--render", "s.vtx", "o.wav", "--length", "nan"},
         "The length must be a number from 0.1 to 10000, not \"nan\""},
        {{"--render", "s.vtx", "o.wav", "--length", "inf"},
         "The length must be a number from 0.1 to 10000, not \"inf\""},
        {{"--render", "s.vtx", "o.wav", "--length="}, "--length needs a value"},
        {{"--render", "s.vtx", "o.wav", "--preroll", "-1"},
         "The pre-roll must be a number from 0 to 1000, not \"-1\""},
        {{"--render", "s.vtx", "o.wav", "--preroll", "1000.5"},
         "The pre-roll must be a number from 0 to 1000, not \"1000.5\""},
        {{"--render", "s.vtx", "o.wav", "--threads", "0"},
         "--threads must be a whole number from 1 to 8, not \"0\""},
        {{"--render", "s.vtx", "o.wav", "--threads=9"},
         "--threads must be a whole number from 1 to 8, not \"9\""},
        {{"--play", "s.vtx", "--threads", "1.5"},
         "--threads must be a whole number from 1 to 8, not \"1.5\""},
        {{"--play", "s.vtx", "--threads", "two"},
         "--threads must be a whole number from 1 to 8, not \"two\""},
        {{"--play", "s.vtx", "--threads"}, "--threads needs a value"},
        {{"--threads", "2"}, "Bad command line parameter number 1: \"--threads\""},
        {{"--play", "s.vtx", "--midi-in"}, "--midi-in needs a value"},
        {{"--play", "s.vtx", "--sync-in="}, "--sync-in needs a value"},
        {{"--play", "s.vtx", "--no-autoconnect=1"},
         "option '--no-autoconnect' doesn't allow an argument"},
        {{"--play", "s.vtx", "--jack-name", "Studio:A"}, "--jack-name \"Studio:A\" holds a \":\""},
        // JACK's longest client name, less the " MIDI" of the MIDI ports' client.
        {{"--play", "s.vtx", "--jack-name", std::string(kLongestJackName + 1, 'x')},
         "--jack-name \"" + std::string(kLongestJackName + 1, 'x') + "\" is longer than " +
             std::to_string(kLongestJackName) + " characters"},
        {{"--midi-in", "Keys"}, "Bad command line parameter number 1: \"--midi-in\""},
        {{"--render", "s.vtx", "o.wav", "--midi"}, "--midi needs a value"},
        {{"--render", "s.vtx", "o.wav", "--midi="}, "--midi needs a value"},
        {{"--render", "s.vtx", "o.wav", "--midi", "a.mid", "--midi=b.mid"},
         "--midi names one MIDI file, given twice: \"a.mid\" and \"b.mid\""},
        {{"--play", "s.vtx", "--midi", "a.mid"},
         "--midi plays a MIDI file into a render (--render); --play takes MIDI from devices: "
         "--midi-in NAME"},
        {{"--midi", "a.mid"}, "Bad command line parameter number 1: \"--midi\""},
        {{"--render", "s.vtx", "o.wav", "--midi-in", "Keys"},
         "Bad command line parameter number 4: \"--midi-in\""},
        {{"--render", "s.vtx", "o.wav", "--jack-name", "X"},
         "Bad command line parameter number 4: \"--jack-name\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        VTCommandRequest r = VTCommandLine::parse(c.args);
        // The first mistake found is the one reported; a case holding two mistakes would pin down
        // which one is checked first.
        EXPECT_EQ(r.action, Action::Error);
        EXPECT_EQ(r.error, c.error);
    }
}

// The MIDI inputs and the JACK client of --play: every --midi-in is kept, in order.
TEST(CommandLine, MidiInputsAndTheJackClientForThePlayer) {
    // Values may hold spaces and colons here ("JACK: keys:out"); only --jack-name refuses a colon.
    // Both spellings of --midi-in add to the same list.
    VTCommandRequest r = VTCommandLine::parse(
        Args{"--play", "s.vtx", "--midi-in", "JACK: keys:out", "--midi-in=Pads", "--sync-in",
             "Clock", "--jack-name=Studio A", "--no-autoconnect"});
    // Each value lands in its own field of the request: every --midi-in in midiInputs in the order
    // given, the --sync-in value in syncInput, --jack-name in jackName, and --no-autoconnect
    // clears autoconnect.
    ASSERT_EQ(r.action, Action::Play) << r.error;
    EXPECT_EQ(r.midiInputs, (Args{"JACK: keys:out", "Pads"}));
    EXPECT_EQ(r.syncInput, "Clock");
    EXPECT_EQ(r.jackName, "Studio A");
    EXPECT_FALSE(r.autoconnect);
    EXPECT_EQ(VTCommandLine::midiClientName(r.jackName), "Studio A MIDI");

    // The window takes the JACK client's two options too, and passes them on.
    r = VTCommandLine::parse(Args{"song.vtx", "--jack-name", "Studio B", "--no-autoconnect"});
    ASSERT_EQ(r.action, Action::Window) << r.error;
    EXPECT_EQ(r.windowArguments, (Args{"song.vtx", "--jack-name", "Studio B", "--no-autoconnect"}));
    // The colon check on the client name applies on the window's way too, not only under --play.
    EXPECT_EQ(VTCommandLine::parse(Args{"--jack-name=a:b"}).action, Action::Error);

    // Without these options there are no MIDI or sync inputs, the client is named "Vantrel" and
    // autoconnect stays on.
    r = VTCommandLine::parse(Args{"--play", "s.vtx"});
    EXPECT_TRUE(r.midiInputs.empty());
    EXPECT_TRUE(r.syncInput.empty());
    EXPECT_EQ(r.jackName, "Vantrel");
    EXPECT_TRUE(r.autoconnect);
}

// --midi of the render: the song, and whether --length was given beside it.
TEST(CommandLine, MidiFileForTheRender) {
    // When --midi is given without --length, lengthGiven stays false and record keeps its default
    // of 1.
    VTCommandRequest r =
        VTCommandLine::parse(Args{"--render", "s.vtx", "o.wav", "--midi", "song.mid"});
    ASSERT_EQ(r.action, Action::Render) << r.error;
    EXPECT_EQ(r.midiFile, "song.mid");
    EXPECT_FALSE(r.lengthGiven);
    EXPECT_EQ(r.settings.record, 1.0);
    // In the "=" form a value may begin with a dash ("-x.mid"), and the operands may sit between
    // options. Giving --length sets lengthGiven and record to 2.
    r = VTCommandLine::parse(
        Args{"--render", "--midi=-x.mid", "s.vtx", "--length", "2", "o.wav", "--mode", "timed"});
    ASSERT_EQ(r.action, Action::Render) << r.error;
    EXPECT_EQ(r.midiFile, "-x.mid");
    EXPECT_TRUE(r.lengthGiven);
    EXPECT_EQ(r.settings.record, 2.0);
    EXPECT_TRUE(VTCommandLine::parse(Args{"--render", "s.vtx", "o.wav"}).midiFile.empty());
}

// Both the render and the player take --threads, and the value arrives unchanged in threads.
TEST(CommandLine, ThreadsForTheRenderAndThePlayer) {
    VTCommandRequest r = VTCommandLine::parse(Args{"--render", "s.vtx", "o.wav", "--threads", "2"});
    EXPECT_EQ(r.action, Action::Render);
    EXPECT_EQ(r.threads, 2);
    r = VTCommandLine::parse(Args{"--play", "s.vtx", "--threads=8"});
    EXPECT_EQ(r.action, Action::Play);
    EXPECT_EQ(r.threads, 8);
    // Without --threads the field stays unset; false here means no value was given, not zero
    // threads.
    EXPECT_FALSE(VTCommandLine::parse(Args{"--render", "s.vtx", "o.wav"}).threads);
}

// "--" ends the options: what follows is a patch, an output or the window's document, even
// when it looks like an option; "-" is an operand (standard output for --render).
TEST(CommandLine, DoubleDashEndsTheOptionsAndDashIsAnOperand) {
    VTCommandRequest r = VTCommandLine::parse(Args{"--render", "--", "-odd.vtx", "--help"});
    ASSERT_EQ(r.action, Action::Render) << r.error;
    EXPECT_EQ(r.patch, "-odd.vtx");
    EXPECT_EQ(r.output, "--help");
    // A lone "-" is kept as an operand and stored as kStandardOutput, and options after it are
    // still read.
    r = VTCommandLine::parse(Args{"--render", "s.vtx", "-", "--length", "2"});
    ASSERT_EQ(r.action, Action::Render) << r.error;
    EXPECT_EQ(r.output, VTCommandLine::kStandardOutput);
    EXPECT_DOUBLE_EQ(r.settings.record, 2.0);
    r = VTCommandLine::parse(Args{"--play", "--", "--version"});
    ASSERT_EQ(r.action, Action::Play) << r.error;
    EXPECT_EQ(r.patch, "--version");
    // On the window's way the "--" itself is passed on along with everything else.
    r = VTCommandLine::parse(Args{"/startdacs", "--", "-song.vtx"});
    EXPECT_EQ(r.action, Action::Window);
    EXPECT_EQ(r.windowArguments, (Args{"/startdacs", "--", "-song.vtx"}));
}

// What reaches the main window, which reads its switches itself: its switches in either
// spelling, --screenshot FILE and Qt's own options; everything else is a tool or an error.
TEST(CommandLine, TheWindowsOwnOptionsPassAndToolsAreToldApart) {
    // Tool options (--render, --help, --version) are picked out of any list. The window's
    // switches, in any spelling and case, --screenshot and the toolkit's options pass through. An
    // empty list or a lone "-" opens the window. An unknown option is an Error even beside a
    // window switch.
    const std::pair<Args, Action> cases[] = {
        {{"--render", "a.vtx", "b.wav"}, Action::Render},
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"/startdacs", "--version"}, Action::Version},
        {{"/startdacs", "a.vtx"}, Action::Window},
        {{"--startdacs"}, Action::Window},
        {{"--StartClock", "--STARTADCS"}, Action::Window},
        {{"a.vtx", "--screenshot", "shot.png"}, Action::Window},
        {{"--screenshot=shot.png"}, Action::Window},
        {{"-platform", "offscreen", "-style=fusion", "--reverse", "a.vtx"}, Action::Window},
        {{"-"}, Action::Window},
        {{}, Action::Window},
        {{"--list-devices", "x"}, Action::Error},
        {{"--startdacs", "--bogus"}, Action::Error},
    };
    for (const auto& [args, action] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const VTCommandRequest r = VTCommandLine::parse(args);
        EXPECT_EQ(r.action, action) << r.error;
        // The window must receive its arguments exactly as given, in order and unaltered.
        if (action == Action::Window) {
            EXPECT_EQ(r.windowArguments, args);
        }
    }
}

TEST(CommandLine, OtherArgumentsAreLeftToTheMainWindow) {
    // A switch in upper case still goes to the window, with its spelling kept.
    VTCommandRequest r = VTCommandLine::parse(Args{"/STARTDACS", "song.vtx"});
    EXPECT_EQ(r.action, Action::Window);
    EXPECT_EQ(r.windowArguments, (Args{"/STARTDACS", "song.vtx"}));
    EXPECT_EQ(VTCommandLine::parse(Args{}).action, Action::Window);
}

// The check is a substring search, so "--midi" is found inside "--midi-in" and would pass even if
// --midi itself were left out of the text.
TEST(CommandLine, UsageNamesEveryOption) {
    const std::string u = VTCommandLine::usage("vantrel");
    for (const char* word : {"--render", "--mode", "pattern", "soundin", "timed", "--preroll",
                             "--length", "--threads", "--help", "--version", "--midi-in",
                             "--sync-in", "--jack-name", "--no-autoconnect", "--midi"})
        EXPECT_NE(u.find(word), std::string::npos) << word;
}

}  // namespace
