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
#include "support/control_error.h"
#include "support/xml_document.h"

using namespace tarnwick;

namespace {

void ReadAnswer(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data + 1, size - 1);
  const int reader = data[0] % 7;
  if (reader == 0) {
    (void)ReadMailboxAnswerBytes(bytes);
    return;
  }
  if (reader == 6) {
    (void)ReadProductOptions(bytes);
    (void)ProductNameFromOrder(bytes);
    return;
  }
  XmlDocument document;
  if (!document.LoadXmlBytes(bytes)) return;
  switch (reader) {
    case 1: {
      const CardTypeTable cards = {{"VI", "Visa"}, {"MC", "MasterCard"}};
      (void)ReadLoginAnswer(document, cards, "1001");
      break;
    }
    case 2:
      (void)ReadSubmitAnswer(document, true);
      (void)ReadSubmitAnswer(document, false);
      break;
    case 3:
      (void)ReadPasswordChangeAnswer(document);
      break;
    case 4:
      (void)ProductIdByDescription(ReadProductList(document, "1"), "Single");
      break;
    default:
      (void)ReadNewerProductFile(document);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  try {
    ReadAnswer(data, size);
  } catch (const ControlError&) {
    // An answer a reader refuses with the error it documents: the control reports it.
  }
  return 0;
}
