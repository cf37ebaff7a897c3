#!/usr/bin/env python3
"""Writes the small seed corpus of fuzz_preset_file into corpus/preset_file/ next to this script."""
import pathlib
import struct

HEADER = '<?xml version="1.0" encoding="UTF-8"?> '


def wrap(text: bytes, length=None) -> bytes:
    return b"VC2!" + struct.pack("<I", len(text) if length is None else length) + text + b"\0"


def nested(levels: int, open_: str, close: str) -> bytes:
    return (HEADER + "<J294>" + open_ * (levels - 1) + close * (levels - 1) + "</J294>").encode()


SEEDS = {
    "preset": wrap((HEADER + '<J294 fmt="1"><PARAM id="vn_j294_depth_s" value="-3.25"/>'
                    '<PARAM id="vn_j294_mix_s" value="0.5"/><EXTRA id="j294_presetname" value="Warm"/>'
                    '<EXTRA id="j294_presetnote" value="Soft &amp; warm"/>'
                    '<EXTRA id="j294_presettags" value="Warm, Pad"/></J294>').encode()),
    "default_width": wrap((HEADER + '<J294 fmt="1"><EXTRA id="vn_j294_wwidth" value="1200"/></J294>').encode()),
    "long_exponents": wrap((HEADER + '<J294 fmt="1"><PARAM id="vn_j294_depth_s" value="1e99999999999"/>'
                            '<PARAM id="vn_j294_mix_s" value="-2.5E-000000000077777777777"/>'
                            '<EXTRA id="vn_j294_wwidth" value="0.1e+4444444444444"/></J294>').encode()),
    "plain_xml": (HEADER + '<J294 fmt="1"/>').encode(),
    "depth_64": wrap(nested(64, "<a>", "</a>")),
    "depth_65": wrap(nested(65, "<a>", "</a>")),
    "quoted_slash": wrap(nested(8, '<a v="/>">', "</a>")),
    "odd_names": wrap(nested(4, "<_><1>< b>", "</b></1></_>")),
    "comment_cdata": wrap((HEADER + "<J294><!-- </J294> --><![CDATA[</J294>]]><a/></J294>").encode()),
    "entity_elements": wrap((HEADER + "<J294>&<a/><b/>;</J294>").encode()),
    "doctype": wrap((HEADER + '<!DOCTYPE J294 [<!ENTITY e "<a/>">]><J294>&e;</J294>').encode()),
    "hex_reference_at_end": wrap((HEADER + "<J294>&#x").encode()),
    "long_length": wrap((HEADER + "<J294/>").encode(), length=0x7FFFFFFF),
    # No trailing zero: the cut-off character ends the data itself.
    "truncated_utf8": wrap((HEADER + "<J294 a=\"").encode() + b"\xf0\x9f")[:-1],
}


def main() -> None:
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "preset_file"
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
