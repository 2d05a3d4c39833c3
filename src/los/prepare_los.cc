// The post-login preparation of the LOS side.
#include "los/prepare_los.h"

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/control_error.h"

namespace tarnwick {

namespace {

// Matches the default of LosUserSettings::LOS, so the defaults used when reload_user_settings is
// empty take the Point path.
constexpr const char* kPointLos = "point36";

// With show_message empty, every message of the preparation, error reports included, is dropped.
void Show(const PrepareLosHooks& hooks, const std::string& text, const std::string& title,
          LosMessageIcon icon) {
  if (hooks.show_message) hooks.show_message(text, title, icon);
}

std::string IncompatibleTemplateText(bool point_is_43) {
  // Under Point 4.3 a line break separates the notice of the update from the request to re-export.
  return std::string("Your export template file was incorrect for this version of Point. ") +
         "YOUR TEMPLATE HAS NOW BEEN UPDATED. " + (point_is_43 ? "\n" : "") +
         "If you had exported a file from Point, please re-export that credit request since "
         "the exported file may not be valid.";
}

// Installs the export template for the Point version; true when one replaced an old file.
bool InstallExportTemplates(const HostFiles& files, const PointEnvironment& point,
                            const std::string& interface_file) {
  // Under 4.3 both folders get KAVRONET2.EXP; the two calls are separate statements, so the credit
  // folder is installed even when the service one already replaced a file. Otherwise only the
  // credit folder gets KAVRONET.EXP.
  if (point.PointIs43) {
    bool service =
        InstallTemplate(files, point.PointServiceDir, interface_file, "KAVRONET2.EXP", false);
    bool credit =
        InstallTemplate(files, point.PointCreditDir, interface_file, "KAVRONET2.EXP", false);
    return service || credit;
  }
  return InstallTemplate(files, point.PointCreditDir, interface_file, "KAVRONET.EXP", false);
}

}  // namespace

PrepareLosResult PrepareLos(const HostFiles& files, const PrepareLosContext& context,
                            const PrepareLosHooks& hooks) {
  PrepareLosResult result;
  // step names the stage reached, so the error report in the catch says where a ControlError came
  // from.
  std::string step = "LoadSettings";
  try {
    LosUserSettings settings =
        hooks.reload_user_settings ? hooks.reload_user_settings() : LosUserSettings{};
    step = "ProductFile";
    if (hooks.refresh_product_file) hooks.refresh_product_file();

    if (settings.LOS != kPointLos) {
      step = "LosSettings";
      // With no load_los_settings hook the settings count as complete and LosReady is true.
      result.LosReady = !(hooks.load_los_settings && hooks.load_los_settings());
      result.ScanReady = true;
      return result;
    }

    step = "ExportFolder";
    const PointEnvironment& point = context.point;
    // The folder of the identity the reload left: the options dialog builds it so too.
    const std::string& provider =
        settings.provider_id ? *settings.provider_id : context.provider_id;
    result.ExportFolder = PointExportFolder(context.install_dir, provider, context.user_id,
                                            settings.UseCommonExportDir);
    // On failure the result keeps ExportFolder but ScanReady stays false, and the box has an empty
    // title.
    if (!EnsureDirectory(files, result.ExportFolder, true)) {
      Show(hooks, "Cant create directory " + result.ExportFolder, "", LosMessageIcon::kNone);
      return result;
    }

    step = "ImportTemplates";
    // overwrite is on, so each login puts the import templates for the current Point version in
    // place; WriteIfChanged leaves those already identical.
    WriteResourceFile(files, result.ExportFolder + "KAVRO.IMP",
                      point.PointIs43 ? "KAVRO2.IMP" : "IMP", true);
    WriteResourceFile(files, result.ExportFolder + "KAVRONEW.IMP",
                      point.PointIs43 ? "KAVRO2NEW.IMP" : "NEWIMP", true);

    step = "ExportTemplate";
    if (!settings.InterfaceFile.empty() &&
        InstallExportTemplates(files, point, settings.InterfaceFile)) {
      // An order exported through the old template may be wrong: the user re-exports it
      // after reopening the page.
      if (hooks.disable_scan_timer) hooks.disable_scan_timer();
      Show(hooks, IncompatibleTemplateText(point.PointIs43), "Incompatible Template Found",
           LosMessageIcon::kExclamation);
      // Removing the order file drops an order exported through the replaced template; ScanReady
      // is still set true after this branch.
      files.RemoveFile(result.ExportFolder + "TELMARO.EXP");
      if (hooks.close_browser_window) hooks.close_browser_window();
    }
    result.ScanReady = true;
  } catch (const ControlError& error) {
    // Only ControlError is caught; every path that reaches here has not yet set ScanReady, so it
    // stays false.
    Show(hooks, FormatErrorReport(error, step, "PrepareLos"), kErrorReportTitle,
         LosMessageIcon::kCritical);
  }
  return result;
}

}  // namespace tarnwick
