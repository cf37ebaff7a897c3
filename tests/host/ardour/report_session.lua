-- Run by ardour7-lua: ardour7-lua report_session.lua SESSION_DIR NAME
-- Opens a saved session and prints, for every plug-in on its tracks, "key=value" lines: the
-- plug-in's name, its latency as Ardour reads it and each parameter's normalised value.

io.stdout:setvbuf ("line")

local dir, name = arg[1], arg[2]
assert (dir and name, "usage: report_session.lua SESSION_DIR NAME")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (load_session (dir, name), "cannot open the session")

for route in Session:get_tracks ():iter () do
    local i = 0
    while true do
        local processor = route:nth_plugin (i)
        if processor:isnil () then break end
        local insert = processor:to_insert ()
        local plugin = insert:plugin (0)
        print ("plugin=" .. plugin:name ())
        print ("latency=" .. processor:signal_latency ())
        for p = 0, plugin:parameter_count () - 1 do
            print ("value " .. plugin:parameter_label (p) .. "="
                   .. ARDOUR.LuaAPI.get_plugin_insert_param (insert, p, false))
        end
        i = i + 1
    end
end
print ("reported")
