-- wrk: the top ten of the filled daily world board, asked by its players.
dofile(os.getenv("VX_BENCH_DIR") .. "/forms.lua")
local game = urlencode(b64(os.getenv("VX_GAME")))
local amount = urlencode(b64("10"))
ring("/getranklisttop_v2", 4096, function(i)
  return "gameCode=" .. game .. "&userID=" .. player(i) .. "&amount=" .. amount .. "&countryCode=All&periodType=Weekly"
end)
