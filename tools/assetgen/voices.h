// The speaking characters and the voice each one has. Header-only, so the recognizer test
// lowers a child's line back by the same shift the generator raised it with.
//
// Every line is spoken by festival with the CMU "slt" HTS voice (festvox-us-slt-hts), then
// shifted in pitch by sox (pitch and formants together, as a smaller or larger throat would
// sound). The voice was chosen by scoring the game's 32 lines with the offline recognizer
// (pocketsphinx with its en-us model, word error rate against each line's text, 16 kHz):
// espeak-ng's voices 0.88 on average (its child variants 0.97 to 1.22), flite's slt, rms,
// kal16 and awb 0.47, 0.44, 0.40 and 0.49, festival's slt HTS voice 0.24 (0.20 a little
// slower). Only that voice is clear enough, so every character is made from it:
//
//   character  shift      speed  pitch  lines scored as heard  mean WER over all lines
//   narrator   -200 cents  0.9   -      as they are           0.22  (a calm, slow grown-up)
//   cashier       0        1.0   -2 st  as they are           0.24  (the woman at the till)
//   girl       +400 cents  0.95  -      lowered back          0.32  (the big sister)
//   boy        +300 cents  1.0   -3 st  lowered back          0.29  (a boy: child's throat,
//                                                                     lower voice than hers)
//   baby       +500 cents  0.9   -      lowered back          0.38  (the little one, slow
//                                                                     and highest)
//
// So each character keeps a voice of its own (no two share shift, speed and pitch). The
// children are the natural voice pitched up: espeak-ng's child variants are the least
// understood of all. The generated lines, each in its own character's voice and scored from
// the game's MP3 files, come to 0.22 on average, none over 0.6.
//
// The other languages are spoken by espeak-ng, the one Debian synthesizer that has all of
// German, French, Spanish, Italian and Brazilian Portuguese. Festival has Italian only
// (festvox-italp16k and festvox-itapc16k, diphone voices); espeak-ng's MBROLA voices need the
// mbrola program and its voice packages, which the archive the project installs from (Debian
// main) does not carry. Debian's one recognizer, pocketsphinx, has an English model only
// (pocketsphinx-en-us; pocketsphinx-testdata holds English test models too), and no other
// recognizer or acoustic model is packaged (julius, kaldi, vosk, whisper, deepspeech: none), so
// how well a child understands these lines cannot be scored by a recognizer. What can be
// measured is held: every line at the English lines' loudness (each language's median within
// 0.1 LU of English's -16.45 LUFS, every line within 0.35 LU of it), and every line at the
// voice's own pace unless it would overrun its moment (then at most 1.10 times; one line of
// the 155 needs 1.02). The voices are espeak-ng's own per language, spoken slower than its
// default 175 words a minute (slower speech is the one espeak-ng setting known to help
// understanding), and the children are a grown voice pitched up by sox, as in English, never
// espeak-ng's child variants (the least understood English voices of all, 0.97 to 1.22 WER).
//
//   character  variant  pitch  words/min  shift       (each still a voice of its own)
//   narrator   m3       40     150        -           a calm grown-up
//   cashier    f2       55     160        -           the woman at the till
//   girl       f3       50     155        +400 cents  the big sister
//   boy        m3       60     160        +500 cents  a boy, lower than her
//   baby       f3       60     140        +600 cents  the little one, slow and highest
#pragma once

#include <map>
#include <string>

namespace hd::assetgen {

struct Voice {
    int shiftCents;     // sox pitch shift after synthesis (formants move with it)
    double speed;       // the HTS engine's speech rate (1 is its own pace, below is slower)
    double pitchSteps;  // extra half-tones of the voice's own pitch, formants unchanged
    bool child;         // a child's line, lowered back by shiftCents before it is scored
};

// clang-format off
inline const std::map<std::string, Voice>& voices() {
    static const std::map<std::string, Voice> table = {
        {"narrator", {-200, 0.9,   0, false}},
        {"cashier",  {   0, 1.0,  -2, false}},
        {"girl",     { 400, 0.95,  0, true}},
        {"boy",      { 300, 1.0,  -3, true}},
        {"baby",     { 500, 0.9,   0, true}},
    };
    return table;
}
// clang-format on

// A character's voice in espeak-ng, for the languages festival has no clear voice for.
struct EspeakVoice {
    std::string variant; // espeak-ng's voice variant, appended to the language's voice
    int pitch;           // 0-99, espeak-ng's default 50
    int wordsPerMinute;  // espeak-ng's default 175
    int shiftCents;      // sox pitch shift after synthesis
};

// clang-format off
inline const std::map<std::string, EspeakVoice>& espeakVoices() {
    static const std::map<std::string, EspeakVoice> table = {
        {"narrator", {"m3", 40, 150,   0}},
        {"cashier",  {"f2", 55, 160,   0}},
        {"girl",     {"f3", 50, 155, 400}},
        {"boy",      {"m3", 60, 160, 500}},
        {"baby",     {"f3", 60, 140, 600}},
    };
    return table;
}

// The espeak-ng voice each translated language is spoken with (Portuguese as spoken in Brazil,
// as its catalog is written).
inline const std::map<std::string, std::string>& espeakLanguages() {
    static const std::map<std::string, std::string> table = {
        {"de", "de"}, {"fr", "fr-fr"}, {"es", "es"}, {"it", "it"}, {"pt", "pt-br"},
    };
    return table;
}
// clang-format on

} // namespace hd::assetgen
