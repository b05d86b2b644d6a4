-- Opens an Ardour session, exports samples 0 .. LENGTH of its master bus to a 32-bit float WAV
-- file with the engine running blocks of BUFFER samples, and saves the session when asked.
--   ardour7-lua export_session.lua DIR NAME RATE BUFFER LENGTH FOLDER TAKE PRESET_ID [save]
io.stdout:setvbuf ("no")

local dir, name, rate, buffer, length = arg[1], arg[2], tonumber (arg[3]), tonumber (arg[4]), tonumber (arg[5])
local folder, take, preset, save = arg[6], arg[7], arg[8], arg[9] == "save"

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (rate)
backend:set_buffer_size (buffer)
if AudioEngine:start (false) ~= 0 then
	print ("the audio engine does not start")
	os.exit (1)
end

if not load_session (dir, name) then
	print ("the session cannot be opened")
	os.exit (1)
end
-- An export started while the butler still does the work of the session's first locate can
-- deadlock Ardour; a moment's wait lets that work end first.
ARDOUR.LuaAPI.usleep (500000)
print ("blocks of " .. Session:get_block_size () .. " samples at " .. Session:nominal_sample_rate () .. " Hz")
if Session:get_block_size () ~= buffer then
	print ("the engine does not run blocks of " .. buffer)
	os.exit (1)
end

local export = Session:simple_export ()
export:set_folder (folder)
export:set_name (take)
export:set_range (0, length)
if not export:set_preset (preset) or not export:check_outputs () or not export:run_export () then
	print ("the export failed")
	os.exit (1)
end

if save then
	Session:save_state ("", false, false, false, false, false)
end
close_session ()
