-- Shared by the wrk scripts: Base64 and form encoding, and a ring of request bodies made once, so the
-- load generator spends its time sending, not encoding.
local b64chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

function b64(s)
  local out, n = {}, #s
  for i = 1, n, 3 do
    local a, b, c = s:byte(i, i + 2)
    local v = a * 65536 + (b or 0) * 256 + (c or 0)
    local quad = {}
    for k = 3, 0, -1 do
      local idx = math.floor(v / 64 ^ k) % 64
      quad[#quad + 1] = b64chars:sub(idx + 1, idx + 1)
    end
    if not b then quad[3], quad[4] = "=", "=" elseif not c then quad[4] = "=" end
    out[#out + 1] = table.concat(quad)
  end
  return table.concat(out)
end

function urlencode(s)
  return (s:gsub("[^%w%-_%.~]", function(ch) return string.format("%%%02X", ch:byte()) end))
end

-- Installs wrk's request function: `count` bodies from makeBody(i), posted to `path` in turn.
function ring(path, count, makeBody)
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
  local requests = {}
  for i = 1, count do requests[i] = wrk.format(nil, path, nil, makeBody(i)) end
  local at = 0
  request = function()
    at = at % count + 1
    return requests[at]
  end
end

-- A player of the filled board (run.sh fills bench-0000000 upwards).
function player(i)
  local players = tonumber(os.getenv("VX_PLAYERS") or "1000000")
  return urlencode(b64(string.format("bench-%07d", (i * 7919) % players)))
end
