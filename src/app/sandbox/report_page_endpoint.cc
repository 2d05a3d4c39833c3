// "Tarnwick/Report.asp" and "Tarnwick/ViewPDF.asp": the page of a report the mailbox handed
// out, as HTML and as a one-page PDF.
#include <fmt/format.h>

#include <ctime>
#include <optional>

#include "app/sandbox/sandbox_endpoints.h"
#include "support/html_text.h"

namespace tarnwick::sandbox {
namespace {

// The report the page's ID names (counting from 1), if it was handed out.
std::optional<SandboxReport> FindReport(SandboxState& state, const SandboxCall& call) {
  std::size_t id = 0;
  try {
    id = std::stoul(call.Value("ID"));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return state.Read([id](const SandboxData& data) -> std::optional<SandboxReport> {
    if (id == 0 || id > data.delivered.size()) return std::nullopt;
    return data.delivered[id - 1];
  });
}

SandboxReply NotFound() {
  return {404, "text/html", "<!DOCTYPE html><html><body><h1>No such report</h1></body></html>"};
}

// A PDF of one page showing `line`; the cross-reference offsets are counted as written.
std::string OnePagePdf(const std::string& line) {
  std::string safe;
  for (char c : line) {
    if (c == '(' || c == ')' || c == '\\') safe += '\\';
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) safe += c;
  }
  const std::string content = "BT /F1 14 Tf 72 720 Td (" + safe + ") Tj ET";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R "
      ">> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content),
  };
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 6\n0000000000 65535 f \n";
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    xref += fmt::format("{:010} 00000 n \n", pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref_at = pdf.size();
  return pdf + xref +
         fmt::format("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", xref_at);
}

// The report's title names the borrower (the order's file, "SMITH" for C:\POINT\SMITH.BRW)
// and the day, as a provider's report page does: a printed copy is found by it.
std::string ReportTitle(const SandboxReport& report) {
  std::string borrower = report.order_key.substr(report.order_key.find_last_of("\\/") + 1);
  if (const size_t dot = borrower.rfind('.'); dot != std::string::npos && dot > 0) {
    borrower.erase(dot);
  }
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  return fmt::format("Credit report {} {:04}-{:02}-{:02}", borrower, day.tm_year + 1900,
                     day.tm_mon + 1, day.tm_mday);
}

}  // namespace

SandboxReply HandleReportPage(SandboxState& state, const SandboxCall& call) {
  const std::optional<SandboxReport> report = FindReport(state, call);
  if (!report) return NotFound();
  return {200, "text/html; charset=utf-8",
          fmt::format("<!DOCTYPE html><html lang=\"en\"><head><title>{}</title></head><body>"
                      "<h1>Credit report</h1><p>Report: {}</p><p>Order: {}</p><p>Product: {}</p>"
                      "</body></html>",
                      EscapeHtml(ReportTitle(*report)), EscapeHtml(call.Value("ID")),
                      EscapeHtml(report->order_key), EscapeHtml(report->product_id))};
}

SandboxReply HandleReportPdf(SandboxState& state, const SandboxCall& call) {
  const std::optional<SandboxReport> report = FindReport(state, call);
  if (!report) return NotFound();
  return {200, "application/pdf", OnePagePdf("Credit report for order " + report->order_key)};
}

}  // namespace tarnwick::sandbox
