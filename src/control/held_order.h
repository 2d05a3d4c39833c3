// The request of the order the control holds: a document of its own, so that no other
// exchange (a Setup login, a mailbox download) can load into it while the order waits on
// the panel for Submit.
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>

#include "support/xml_document.h"

namespace tarnwick {

class OrderRequest {
 public:
  // Builds the request with `build`, which fills the document and returns the element the
  // order holds: the export element of a Point order, the exports element of an X12 order.
  explicit OrderRequest(const std::function<pugi::xml_node(XmlDocument&)>& build)
      : held_(build(document_)) {}
  OrderRequest(const OrderRequest&) = delete;
  OrderRequest& operator=(const OrderRequest&) = delete;

  pugi::xml_node Held() const { return held_; }
  // The export element, where Submit adds the report type, product and card: the held
  // element itself for a Point order, its "export" child for an X12 order.
  pugi::xml_node ExportElement() const {
    return std::string_view(held_.name()) == "exports" ? held_.child("export") : held_;
  }
  // The request as it is posted.
  std::string Xml() const { return document_.Xml(); }

 private:
  XmlDocument document_;
  pugi::xml_node held_;
};

}  // namespace tarnwick
