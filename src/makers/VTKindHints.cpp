/*
 * Gives each registered maker its one-line description and port names in two passes. The first
 * pass uses a fixed table of kinds known by exact name. The second covers families whose names are
 * built from a prefix, a count and a suffix. Both passes look each name up in the factory and
 * change only makers found there, so a name with no registered maker is passed over without any
 * report. The descriptions and rules are applied through setDescription and setPortNames on makers
 * that already exist, so the factory must hold them before applyKindHints runs.
 */
#include "makers/VTKindHints.h"

#include <string>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"

namespace {

using R = VTPortNames;

// One fixed entry: the exact kind name to look up in the factory, the description, and the ports
// as a pair of rules, inlets first and outlets second.
struct KindHint {
    const char* name;
    const char* description;
    VTPortNames ports;
};

// The port names follow the processors' inlet and outlet order.
void applyFixed(VTContraptionFactory& factory) {
    // A default rule stands for the side that has no ports, as for LoopPlayer, which has no inlet.
    // The other rules name ports in order, so stereoIn names inlet 0 Left In and inlet 1 Right In.
    const R::Rule none;
    const R::Rule in = R::list({"In"});
    const R::Rule out = R::list({"Out"});
    const R::Rule stereoIn = R::list({"Left In", "Right In"});
    const R::Rule stereoOut = R::list({"Left Out", "Right Out"});
    // Entries are applied in array order. Each name must match the factory's name for that kind
    // exactly, because a mismatch is skipped silently and the kind then keeps whatever its maker
    // set.
    const KindHint hints[] = {
        {"TestGen", "Sine tone or white noise at a set frequency and volume", {none, out}},
        {"SoundIn",
         "The sound card's input, or a sound file played as if it came in",
         {none, stereoOut}},
        {"SoundOut",
         "The sound card's main output, with a recorder and the output meters",
         {stereoIn, none}},
        {"Drums",
         "Drum machine: a 32-step pattern of five sampled voices on the transport",
         {none, out}},
        {"Bassline",
         "Bass synthesiser with its own 16-step sequencer, filter sweep and accent",
         {R::list({"Filter In"}), out}},
        {"10Harmonics",
         "Additive oscillator of ten harmonics, each with its own level",
         {none, out}},
        {"NastyReverb", "Comb and all-pass reverb: mono in, stereo out", {in, stereoOut}},
        {"Crossfader",
         "Fades between two stereo sources A and B",
         {R::list({"A Left", "A Right", "B Left", "B Right"}), stereoOut}},
        {"Flanger", "Flanger: a short swept delay mixed with the input", {in, out}},
        {"Phaser", "Phaser: swept all-pass stages mixed with the input", {in, out}},
        {"MParaEQ", "Four-band parametric equaliser, mono", {in, out}},
        {"SParaEQ", "Four-band parametric equaliser, stereo", {stereoIn, stereoOut}},
        {"5Combs", "Five tuned feedback combs (resonators) fed by one input", {in, out}},
        {"DLGranulator",
         "Live granulator: grains read back from a delay line of the input",
         {in, stereoOut}},
        {"BubbleBlower", "Granular sound source playing grains of a sound file", {none, stereoOut}},
        {"RingAM",
         "Ring or amplitude modulator, by an inner sine or a second input",
         {R::list({"In", "Modulator In"}), out}},
        {"SDelay",
         "Stereo feedback delay, timed in milliseconds or in steps of the tempo",
         {stereoIn, stereoOut}},
        {"SSpat",
         "Spatialiser: moves a mono source along a drawn path, with Doppler and reverb send",
         {in, R::list({"Left Out", "Right Out", "Reverb Send"})}},
        {"LoopPlayer",
         "Plays a sound file as a loop locked to the transport's bars",
         {none, stereoOut}},
        {"4x4Matrix",
         "Routing matrix: any of 4 inputs onto any of 4 outputs, with fades",
         {R::numbered("In"), R::numbered("Out")}},
        {"8x8Matrix",
         "Routing matrix: any of 8 inputs onto any of 8 outputs, with fades",
         {R::numbered("In"), R::numbered("Out")}},
    };
    for (const KindHint& hint : hints) {
        // findMaker gives null when no maker has the name, and the hint is then dropped.
        if (VTContraptionMaker* maker = factory.findMaker(hint.name)) {
            maker->setDescription(hint.description);
            maker->setPortNames(hint.ports);
        }
    }
}

// The families whose members differ only in their slot or their number of channels.
void applyFamilies(VTContraptionFactory& factory) {
    // Tries every count in the list for one family. With prefix P and suffix Mixer, n = 4 looks up
    // P4Mixer. If that maker is found, apply gets it and the text 4, which the description then
    // quotes.
    auto each = [&factory](const std::string& prefix, const std::string& suffix, auto&& apply) {
        // The list covers the sizes of all the families together. A count that a family does not
        // have finds no maker and is passed over.
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 12}) {
            VTContraptionMaker* maker = factory.findMaker(prefix + std::to_string(n) + suffix);
            if (maker) apply(*maker, std::to_string(n));
        }
    };
    const R::Rule none;
    const R::Rule stereoIn = R::list({"Left In", "Right In"});
    const R::Rule stereoOut = R::list({"Left Out", "Right Out"});
    // Auxiliary outputs take a stereo pair in and have no outlet. Auxiliary inputs below are the
    // reverse.
    each("AuxOut", "", [&](VTContraptionMaker& m, const std::string& k) {
        m.setDescription("Auxiliary output " + k + ": a further sound card output pair");
        m.setPortNames({stereoIn, none});
    });
    each("AuxIn", "", [&](VTContraptionMaker& m, const std::string& k) {
        m.setDescription("Auxiliary input " + k + ": a further sound card input pair");
        m.setPortNames({none, stereoOut});
    });
    // Busses and mono mixers name their inlets with R::numbered("Ch"). The stereo families use
    // R::stereoChannels() instead.
    each("M", "Buss", [&](VTContraptionMaker& m, const std::string& n) {
        m.setDescription("Sums " + n + " mono signals into one, without gains");
        m.setPortNames({R::numbered("Ch"), R::list({"Out"})});
    });
    each("S", "Buss", [&](VTContraptionMaker& m, const std::string& n) {
        m.setDescription("Sums " + n + " stereo pairs into one, without gains");
        m.setPortNames({R::stereoChannels(), stereoOut});
    });
    each("M", "Mixer", [&](VTContraptionMaker& m, const std::string& n) {
        m.setDescription("Mono mixer of " + n + " channels with a gain each and a master gain");
        m.setPortNames({R::numbered("Ch"), R::list({"Out"})});
    });
    each("S", "Mixer", [&](VTContraptionMaker& m, const std::string& n) {
        m.setDescription("Stereo mixer of " + n + " channel pairs with a gain each");
        m.setPortNames({R::stereoChannels(), stereoOut});
    });
    each("P", "Mixer", [&](VTContraptionMaker& m, const std::string& n) {
        m.setDescription("Mixer of " + n + " mono channels, each with gain and pan, to stereo");
        m.setPortNames({R::numbered("Ch"), stereoOut});
    });
}

}  // namespace

// The two passes touch disjoint sets of names, so swapping their order would not change the
// result.
void applyKindHints(VTContraptionFactory& factory) {
    applyFixed(factory);
    applyFamilies(factory);
}
