-- Builds an Ardour session with one MIDI track whose instrument is QuorNote and one MIDI region
-- holding the given notes, and saves it. Run by Ardour's headless Lua session tool:
--   ardour7-lua make_session.lua DIR NAME RATE LENGTH_SAMPLES NOTE...
-- NOTE is "start:length:key:velocity", start and length in ticks of 1920 a beat.
io.stdout:setvbuf ("no")

local dir, name, rate, length = arg[1], arg[2], tonumber (arg[3]), tonumber (arg[4])

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (rate)
backend:set_buffer_size (1024)
if AudioEngine:start (false) ~= 0 then
	print ("the audio engine does not start")
	os.exit (1)
end

if not create_session (dir, name, rate) then
	print ("the session cannot be created")
	os.exit (1)
end

local info = ARDOUR.LuaAPI.new_plugin_info ("QuorNote", ARDOUR.PluginType.VST3)
if info:isnil () then
	print ("the host's scan did not find QuorNote")
	os.exit (1)
end

local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "QuorNote",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tracks:size () ~= 1 then
	print ("the MIDI track cannot be made")
	os.exit (1)
end
local track = tracks:front ():to_track ()

-- The headless tools cannot draw a region; a bounce of the empty track gives an empty one.
local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false, "notes")
if region:isnil () or region:to_midiregion ():isnil () then
	print ("no MIDI region")
	os.exit (1)
end
track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)

local model = region:to_midiregion ():midi_source (0):model ()
local edit = model:new_note_diff_command ("notes")
for i = 5, #arg do
	local start, len, key, velocity = arg[i]:match ("(%d+):(%d+):(%d+):(%d+)")
	edit:add (ARDOUR.LuaAPI.new_noteptr (0, Temporal.Beats (0, tonumber (start)),
		Temporal.Beats (0, tonumber (len)), tonumber (key), tonumber (velocity)))
end
model:apply_command (Session, edit)

local count = 0
for _ in ARDOUR.LuaAPI.note_list (model):iter () do count = count + 1 end
print ("notes in the region: " .. count)

Session:save_state ("", false, false, false, false, false)
close_session ()
