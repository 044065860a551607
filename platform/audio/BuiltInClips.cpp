#include "platform/audio/BuiltInClips.h"

namespace hy {

namespace {
constexpr ClipLoad kFlat{};
// Controllers bend the engine pitch from 1 (idle) toward 1.5-1.6 when driving and 1.89
// when the crane works; the load shows over that range.
constexpr ClipLoad kEngineLoad{1.0f, 1.6f, 0.5f, 0.3f};
// Arms and masts raise their source's pitch to 1.14 while they move.
constexpr ClipLoad kPumpLoad{1.0f, 1.14f, 0.35f, 0.4f};
} // namespace

const std::vector<BuiltInClip>& builtInClips() {
    static const std::vector<BuiltInClip> clips = {
        {"engine_diesel", true, true, kEngineLoad,
         "6-cylinder diesel idling at 700 rpm: firing pulses at 35 Hz, uneven cylinders for the half "
         "orders, a block resonance and an exhaust noise band"},
        {"engine_start", false, true, kFlat,
         "starter motor whine and compression beats, then the engine catches and settles to idle"},
        {"engine_stop", false, true, kFlat,
         "firing slows from idle to rest, a last shudder and a sigh of air"},
        {"horn", false, true, kFlat, "two tones at 350 and 440 Hz through a soft clipper"},
        {"reverse_alarm", true, true, kFlat, "a 1.1 kHz beep, half a second on and half off"},
        {"indicator_tick", true, true, kFlat,
         "the relay's click on and softer click off, 1.5 times a second"},
        {"hydraulic_whine", true, true, kPumpLoad,
         "9-piston pump at 1800 rpm: 270 Hz and its harmonics, with valve hiss"},
        {"hydraulic_hiss", true, true, kPumpLoad,
         "valve hiss: broadband noise, brightest between 2 and 8 kHz"},
        {"hook_clunk", false, true, kFlat,
         "steel on steel: a few inharmonic ringing partials over a short thud"},
        {"cargo_clunk", false, true, kFlat,
         "a heavy load set down: a low thud with a rattle of wood and metal"},
        {"suspension_thump", false, true, kFlat, "springs bottoming out: a falling 60 Hz thump and a rattle"},
        {"collision_knock", false, true, kFlat,
         "a hard knock: a noise burst, a 150 Hz body and a metallic ring"},
        {"air_brake", false, true, kFlat, "air brake release: a short burst of broadband noise, falling"},
        {"stinger_win", false, false, kFlat, "a rising major arpeggio of bell tones with a held chord"},
        {"stinger_lose", false, false, kFlat, "a falling minor line that sags in pitch, on a dull reed tone"},
        {"button_click", false, false, kFlat, "a short bright tick"},
        {"music_menu", true, false, kFlat,
         "16 bars at 100 beats a minute: bass, pad chords, plucked arpeggios, a melody that changes every "
         "four bars, kick and hats"},
    };
    return clips;
}

const BuiltInClip* findBuiltInClip(std::string_view name) {
    for (const BuiltInClip& c : builtInClips())
        if (name == c.name) return &c;
    return nullptr;
}

} // namespace hy
