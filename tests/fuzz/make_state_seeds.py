#!/usr/bin/env python3
"""Writes the seed corpus of the state-chunk fuzzer: small chunks in JUCE's binary XML wrapping."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "state_chunk")

PARAMS = [("vn_j294_depth_s", "0.95"), ("vn_j294_drive_s", "6.5"), ("vn_j294_sag_s", "40"),
          ("vn_j294_bias_s", "25"), ("vn_j294_mismatch_s", "10"), ("vn_j294_input_s", "0"),
          ("vn_j294_trim_s", "-3"), ("vn_j294_mix_s", "20"), ("vn_j294_bypass_b", "0"),
          ("vn_j294_infodump_b", "0")]


def wrap(xml: str) -> bytes:
    text = xml.encode("utf-8")
    return b"VC2!" + struct.pack("<I", len(text)) + text + b"\0"


def state(attrs: str = "", extra: str = "", params=PARAMS) -> str:
    children = "".join(f'<PARAM id="{i}" value="{v}"/>' for i, v in params)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<J294 {attrs}>{children}{extra}</J294>'


SEEDS = {
    "full": state('vn_j294_wwidth="1200" vn_j294_version="1.0.0" negWarn="88" vuCal="-10" scopeView="1" '
                  'j294_loadedname="Deep" j294_loadedpath="Bass/Deep.J294Preset" j294_loadedmtime="123" j294fmt="1"'),
    "legacy_width": state('uiWidth="300" negWarn="nan" vuCal="3" scopeView="-1"'),
    "nonfinite": state(params=[("vn_j294_drive_s", "inf"), ("vn_j294_mix_s", "-nan")]),
    "dropped_children": state(extra='<J294MIDIMAP><map cc="7" param="vn_j294_drive_s"/></J294MIDIMAP><ABSlots/>'),
    "escaping_key": state('j294_loadedname="x" j294_loadedpath="../../etc/passwd"'),
    "foreign_root": '<?xml version="1.0"?><OTHER><PARAM id="vn_j294_drive_s" value="3"/></OTHER>',
    "deep": state(extra="<a>" * 70 + "</a>" * 70),
}

os.makedirs(OUT, exist_ok=True)
for name, xml in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(wrap(xml))
