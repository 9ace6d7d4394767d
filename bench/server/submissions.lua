-- wrk: best-score submissions by players of the filled daily world board (updateType 1: the daily
-- board only; countryCode All: no country board).
dofile(os.getenv("VX_BENCH_DIR") .. "/forms.lua")
local game = urlencode(b64(os.getenv("VX_GAME")))
math.randomseed(11)
ring("/sendscore_v3", 4096, function(i)
  local score = urlencode(b64(tostring(math.random(0, 1999999))))
  return "gameCode=" .. game .. "&countryCode=All&userID=" .. player(i) .. "&score=" .. score .. "&type=0&updateType=1"
end)
