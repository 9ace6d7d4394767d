// An HTTP answer as the server's parts build it, kept free of the HTTP library so each part can be
// tested alone; the routes copy it into the library's response.
#pragma once

#include <string>

namespace vexa {

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

}  // namespace vexa
