#!/usr/bin/env bash
# Makes the demo's voices with espeak-ng (its Japanese voice; the lines are
# given in kana, which it reads) into qn_cv/NAME.ogg, and the background
# voice BGV01 (a murmur of the harbour crowd, looped by BGCV and the
# configuration's test button), and the test voices of the configuration
# screen (CV_TEST, and NAME_TEST for the voice filters AKA, GEN and KAI). Needs espeak-ng, /usr/bin/python3 with numpy
# and a C compiler with libvorbis. The outputs are checked in.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
demo="$(dirname "$here")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/ogg_encode" "$here/ogg_encode.c" -lvorbisenc -lvorbis -logg
mkdir -p "$demo/qn_cv"

# NAME|espeak voice|pitch|speed|reading (the text shown in the story is in
# the chapter scripts; AKA003X is AKA003 without the player's name, played
# when the player renamed the hero).
lines=(
  "AKA001|ja+f4|70|150|ようこそ、とうだいのまちえ！"
  "AKA002|ja+f4|70|150|おじいちゃん、おきゃくさんだよ"
  "GEN001|ja+m3|22|125|よくきたな。れんずを、まっておった"
  "KAI001|ja+m1|45|170|あらしがくるぞ、ふねをあげろ！"
  "AKA003|ja+f4|74|160|みなと、まけないで！"
  "AKA003X|ja+f4|74|160|まけないで！"
  "GEN002|ja+m3|22|120|あかりが、もどった。ありがとう"
  "CV_TEST|ja+f4|70|150|ぼいすの、てすとです"
  "AKA_TEST|ja+f4|70|150|あかりのこえです"
  "GEN_TEST|ja+m3|22|125|げんぞうのこえじゃ"
  "KAI_TEST|ja+m1|45|165|かいのこえだ"
)
for l in "${lines[@]}"; do
  IFS='|' read -r name voice pitch speed text <<<"$l"
  espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$tmp/raw_$name.wav" "$text"
done
# The crowd: four speakers at once, each line repeated around a circle.
crowd=("ja+m2|35|150|きょうは、いいてんきだね。さかながよくとれた"
       "ja+f2|60|160|あしたは、あめかしら。せんたくものが"
       "ja+m4|28|140|ふねのあみを、なおさないと"
       "ja+f1|55|155|とうだいのあかりが、きれいだねえ")
i=0
for c in "${crowd[@]}"; do
  IFS='|' read -r voice pitch speed text <<<"$c"
  espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$tmp/crowd_$i.wav" "$text"
  i=$((i + 1))
done

/usr/bin/python3 - "$tmp" <<'EOF'
import glob, os, struct, sys, wave
import numpy as np
tmp = sys.argv[1]
RATE = 22050

def read(path):
    with wave.open(path) as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
        return np.frombuffer(w.readframes(w.getnframes()), "<i2") / 32768.0

def write(path, x):
    data = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2").tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data)

def lowpass(x, cut):
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    return np.fft.irfft(np.fft.rfft(x) / np.sqrt(1 + (f / cut) ** 4), len(x))

for path in sorted(glob.glob(f"{tmp}/raw_*.wav")):
    name = os.path.basename(path)[4:-4]
    x = read(path)
    loud = np.nonzero(np.abs(x) > 0.01)[0]
    x = x[max(0, loud[0] - 200):loud[-1] + 2000]
    # Round off espeak's edge a little and even out the level.
    x = lowpass(x, 6000)
    x = x * (0.1 / np.sqrt(np.mean(x ** 2)))
    x = np.clip(x, -0.9, 0.9)
    x = np.concatenate([np.zeros(int(0.03 * RATE)), x, np.zeros(int(0.1 * RATE))])
    write(f"{tmp}/{name}.wav", x)

n = 8 * RATE
mix = np.zeros(n)
for i, path in enumerate(sorted(glob.glob(f"{tmp}/crowd_*.wav"))):
    x = read(path)
    at = int((0.4 + 1.9 * i) * RATE)
    for k in range(3):
        start = (at + k * n // 3 + i * 977) % n
        seg = x * (0.8 + 0.2 * k / 2)
        idx = (start + np.arange(len(seg))) % n
        np.add.at(mix, idx, seg)
mix = lowpass(mix, 1400)
mix *= 0.05 / np.sqrt(np.mean(mix ** 2))
write(f"{tmp}/BGV01.wav", np.clip(mix, -0.6, 0.6))
EOF

for w in "$tmp"/[A-Z]*.wav; do
  name="$(basename "$w" .wav)"
  "$tmp/ogg_encode" "$w" "$demo/qn_cv/$name.ogg" 0.3
done
