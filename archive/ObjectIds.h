#pragma once

#include <string_view>
#include <vector>

// The ids of the objects (pictures, videos, files) a message's stored markup shows: in each URIObject its uri's or
// url_thumbnail's /objects/<id> path, its doc_id, and ?pic=, ?file= or docid= in a link inside it. Appended to ids,
// maybe twice; each a view into markup.
void ObjectIdsInMarkup(std::string_view markup, std::vector<std::string_view>& ids);
