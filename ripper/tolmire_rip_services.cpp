/*
 * Assembles the rip dialog's services from the library: the shared graph source, its delivery
 * start function, the given writers and message port, the disc label reader, the system waits and
 * the module's folder.
 */
#include "ripper/tolmire_rip_services.h"

#include "engine/path_utils.h"
#include "ripper/disc_volume_label.h"
#include "ripper/tolmire_graph_source.h"

RipDialogServices TolmireRipServices(outside::OutsideLibraries& writers, DvdMessagePort& messages) {
  RipDialogServices services;
  services.core.graphs = &TolmireGraphSource::Instance();
  services.core.messages = &messages;
  services.startDelivery = &fnStartSendVideoAudioData;
  services.writers = &writers;
  // The lambda captures writers by reference, so it must not outlive the writers passed in.
  services.writerError = [&writers] { return writers.LastError(); };
  services.volumeLabel = &ReadDiscVolumeLabel;
  services.waits = RipWaits::System();
  services.programFolder = GetModuleFolder();
  return services;
}
