"""The plug-in's real-time factor in a host (`j294host bench`), shared by bench-peer and bench-compare."""
import os
import re
import subprocess
import sys

BLOCK = 512
# The effects of the host measurement: noise through Drive, Sag, Bias and Tube Mismatch.
SETTINGS = ["Drive=12", "Sag=60", "Bias=40", "Tube Mismatch=50"]


def bundle_in(build_dir):
    return os.path.join(build_dir, "J294Tenvora_artefacts", "Release", "VST3", "J294 Tenvora.vst3")


def host_in(build_dir):
    return os.path.join(build_dir, "tools", "j294host", "j294host")


def plugin_factor(host, bundle, rate, seconds, home, core=None):
    """Seconds of audio per second of processBlock for the bundle at `rate`, optionally pinned to a core.
    `home` is a scratch folder: a Default preset in the user's bank would otherwise set the controls not
    named in SETTINGS."""
    command = [host, "bench", bundle, "--rate", str(rate), "--block", str(BLOCK), "--seconds", str(seconds),
               "--signal", "noise"] + SETTINGS
    if core is not None:
        command = ["taskset", "-c", str(core)] + command
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"))
    result = subprocess.run(command, check=True, capture_output=True, text=True, env=environment)
    match = re.search(r"^realtime_x: ([0-9.eE+-]+)", result.stdout, re.MULTILINE)
    if not match:
        sys.exit(f"j294host bench gave no factor:\n{result.stdout}{result.stderr}")
    return float(match.group(1))
