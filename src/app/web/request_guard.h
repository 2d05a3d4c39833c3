// The web host's defences against other pages and processes on the workstation: requests
// must name this host (127.0.0.1 or localhost, against DNS rebinding), API posts must come
// from the face's own origin, the control page may be embedded or opened only by the origins
// the agent was started with, and (instance_token.h) API calls carry the control's token.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::web {

// The origin of an http(s) URL or Origin header: "http://host[:port]" in lower case, without
// a default port or anything after the authority; nullopt for anything else ("null", other
// schemes, user names, characters a host cannot hold).
std::optional<std::string> OriginOf(std::string_view url);
// An --allow-origin value: an origin, optionally followed by "/"; nullopt when it is not one.
std::optional<std::string> ParseAllowedOrigin(std::string_view text);

// The origins this server answers as: http://127.0.0.1:PORT and, when `localhost` (the
// server has both loopback addresses, so no other process can answer for that name on
// this port), http://localhost:PORT and http://[::1]:PORT.
std::vector<std::string> OwnOrigins(int port, bool localhost = true);

// Whether a Host header, as it arrived, names this server: 127.0.0.1 or (see OwnOrigins)
// localhost and [::1], with this port or none.
bool IsLocalHostHeader(std::string_view host, int port, bool localhost = true);

// Whether an API post may come with this Origin header: none (a program, not a page) or
// one of the server's own origins, where the face's scripts run.
bool PostOriginAllowed(std::string_view origin, int port, bool localhost = true);

// The Content-Security-Policy of the control page: its own scripts and styles only, talks
// only to its own origin, and may be framed only by itself and the allowed origins.
std::string ControlPagePolicy(const std::vector<std::string>& allowed_origins);

// What a browser says about a request for the control page (fetch metadata and Referer).
struct PageRequest {
  std::string fetch_dest;  // Sec-Fetch-Dest: "iframe", "document" … ("" from programs)
  std::string fetch_site;  // Sec-Fetch-Site: "none", "same-origin", "same-site", "cross-site"
  std::string referer;
};

// Whether a page request is one that is embedded in a frame.
bool IsEmbedded(const PageRequest& request);

// Why a request for the control page must not make a control, or nullopt when it may. The
// browser would refuse to show a control framed by another origin (frame-ancestors), but
// making it already runs its start-up (the silent login), so the server refuses first: a
// frame must come from an allowed origin, a window from the address bar, from this server
// or from an allowed origin. Programs, which send no fetch metadata, may.
std::optional<std::string> ControlPageRefusal(const PageRequest& request,
                                              const std::vector<std::string>& allowed_origins,
                                              int port, bool localhost = true);

}  // namespace tarnwick::web
