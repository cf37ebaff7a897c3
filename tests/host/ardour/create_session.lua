-- Run by ardour7-lua: ardour7-lua create_session.lua SESSION_DIR NAME DRIVE
-- Creates a 48 kHz session with one stereo track, inserts J294 Tenvora on it, sets Drive to the
-- given normalised value and saves. Prints "key=value" lines for the test to check.

-- Line buffering keeps every printed line when Ardour crashes later on.
io.stdout:setvbuf ("line")

local dir, name, drive = arg[1], arg[2], tonumber (arg[3])
assert (dir and name and drive, "usage: create_session.lua SESSION_DIR NAME DRIVE")

-- No audio hardware: the dummy backend runs the engine on a timer.
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (dir, name, 48000), "cannot create the session")

local tracks = Session:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "cannot add a stereo track")
local route = tracks:front ():to_route ()

local processor = ARDOUR.LuaAPI.new_plugin (Session, "J294 Tenvora", ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour does not know the plug-in (was the scanner's cache written?)")
assert (route:add_processor_by_index (processor, 0, nil, true) == 0, "cannot insert the plug-in")

local insert = processor:to_insert ()
local plugin = insert:plugin (0)
print ("name=" .. plugin:name ())
print ("maker=" .. plugin:maker ())
print ("instances=" .. insert:get_count ())
print ("inputs=" .. insert:natural_input_streams ():n_audio ())
print ("outputs=" .. insert:natural_output_streams ():n_audio ())
print ("latency=" .. processor:signal_latency ())

-- The parameters as Ardour lists them, by name; the index is what LuaAPI takes.
local driveIndex
for i = 0, plugin:parameter_count () - 1 do
    local label = plugin:parameter_label (i)
    print ("parameter=" .. label)
    if label == "Drive" then driveIndex = i end
end
assert (driveIndex, "no Drive parameter")

assert (ARDOUR.LuaAPI.set_plugin_insert_param (insert, driveIndex, drive), "Drive refused the value")
print ("drive=" .. ARDOUR.LuaAPI.get_plugin_insert_param (insert, driveIndex, false))

assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
print ("saved")
