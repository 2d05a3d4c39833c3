// The readers of the provider's answers: mailbox (the spool's re-read too), login, submit,
// password change, product list, product file and product options. The first byte picks the
// reader.
#include "fuzz/fuzz_input.h"
#include "server/change_password.h"
#include "server/login_exchange.h"
#include "server/mailbox_answer.h"
#include "server/product_file.h"
#include "server/product_list.h"
#include "server/submit_answer.h"
#include "support/xml_document.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = fuzz::Text(data + 1, size - 1);
  const int reader = data[0] % 7;
  if (reader == 0) {
    (void)ReadMailboxAnswerBytes(bytes);
    return 0;
  }
  if (reader == 6) {
    (void)ReadProductOptions(bytes);
    (void)ProductNameFromOrder(bytes);
    return 0;
  }
  XmlDocument document;
  if (!document.LoadXmlBytes(bytes)) return 0;
  switch (reader) {
    case 1: {
      const CardTypeTable cards = {{"VI", "Visa"}, {"MC", "MasterCard"}};
      (void)ReadLoginAnswer(document, cards, "1001");
      break;
    }
    case 2:
      (void)ReadSubmitAnswer(document);
      break;
    case 3:
      (void)ReadPasswordChangeAnswer(document);
      break;
    case 4:
      (void)ReadProductList(document, "1");
      (void)ProductIdByDescription(document, "Single");
      break;
    default:
      (void)ReadNewerProductFile(document);
      break;
  }
  return 0;
}
