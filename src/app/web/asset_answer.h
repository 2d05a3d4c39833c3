// The face's files as answers a browser may keep: each carries an entity tag made from its
// bytes, so a page load asks only whether a file changed (If-None-Match, answered 304 with no
// body) and the files of a newer agent are fetched anew; and each goes out gzip-compressed to
// a browser that takes that.
#pragma once

#include <string_view>

#include "app/web/http_exchange.h"
#include "app/web/web_assets.h"

namespace tarnwick::web {

// Whether an Accept-Encoding header takes gzip.
bool AcceptsGzip(std::string_view accept_encoding);
// Whether an If-None-Match header names the entity tag (or is "*").
bool MatchesEntityTag(std::string_view if_none_match, std::string_view tag);

// Answers a GET of the asset `name`: 304 when the browser holds it, else its bytes (gzipped
// when the browser takes it), with its tag and the rule that it be checked before each use.
void AnswerAsset(std::string_view name, const WebAsset& asset, const HttpRequest& request,
                 HttpResponse& response);

}  // namespace tarnwick::web
