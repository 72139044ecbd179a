/*
 * Asks the system's login manager over a private system-bus connection whether this user may power
 * off, and sends the non-interactive PowerOff call only after CanPowerOff answers "yes" or
 * "challenge". Each failure becomes a PowerOffAnswer with requested false and a text built by
 * Describe. PowerOff owns the connection, while Ask holds each message in a MessageRef so early
 * returns still release it. The manager in use is a mutex-guarded shared pointer: SetPowerManager
 * replaces it, and CurrentPowerManager fills it with a logind manager when it is empty.
 */
#include "platform/win/power/power_off.h"

#include <dbus/dbus.h>

#include <mutex>

namespace win {
namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
// Each blocking call waits at most this long; on timeout the reply is null and the error text says
// why.
constexpr int kCallTimeoutMs = 5000;

// The error's text, then frees it.
std::string Describe(DBusError& error, const std::string& what) {
  std::string text = what;
  if (dbus_error_is_set(&error)) {
    text += ": ";
    text += error.message ? error.message : error.name;
    dbus_error_free(&error);
  }
  return text;
}

struct MessageRef {
  DBusMessage* message = nullptr;
  ~MessageRef() {
    if (message) dbus_message_unref(message);
  }
};

class LogindPowerManager : public PowerManager {
 public:
  PowerOffAnswer PowerOff() override {
    DBusError error;
    dbus_error_init(&error);
    // A private connection: closed again here, nothing left behind.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) return {false, Describe(error, "the system bus is not available")};
    // Bus connections otherwise exit the whole process when the bus disconnects.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    PowerOffAnswer answer = Ask(bus);
    // A private connection must be closed by its owner before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answer;
  }

 private:
  static PowerOffAnswer Ask(DBusConnection* bus) {
    DBusError error;
    dbus_error_init(&error);
    {
      MessageRef call{dbus_message_new_method_call(kService, kPath, kManager, "CanPowerOff")};
      if (!call.message) return {false, "out of memory"};
      MessageRef reply{dbus_connection_send_with_reply_and_block(bus, call.message, kCallTimeoutMs, &error)};
      if (!reply.message) return {false, Describe(error, "the login manager did not answer")};
      const char* can = nullptr;
      // A reply without a string argument, or with a null one, counts as unreadable.
      if (!dbus_message_get_args(reply.message, &error, DBUS_TYPE_STRING, &can, DBUS_TYPE_INVALID) || !can) {
        return {false, Describe(error, "the login manager gave an unreadable answer")};
      }
      const std::string verdict = can;
      // Any other verdict, such as "no", is a refusal and is quoted back in the message.
      if (verdict != "yes" && verdict != "challenge") {
        return {false, "this user may not switch the computer off (the login manager said \"" + verdict + "\")"};
      }
    }
    MessageRef call{dbus_message_new_method_call(kService, kPath, kManager, "PowerOff")};
    if (!call.message) return {false, "out of memory"};
    // Not interactive: no password prompt can hold the program up. The
    // plain PowerOff never forces anything.
    dbus_bool_t interactive = FALSE;
    dbus_message_append_args(call.message, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID);
    MessageRef reply{dbus_connection_send_with_reply_and_block(bus, call.message, kCallTimeoutMs, &error)};
    if (!reply.message) return {false, Describe(error, "the login manager refused to switch the computer off")};
    return {true, {}};
  }
};

std::mutex managerMutex;
std::shared_ptr<PowerManager> managerInUse;

}  // namespace

std::unique_ptr<PowerManager> MakeLogindPowerManager() { return std::make_unique<LogindPowerManager>(); }

void SetPowerManager(std::shared_ptr<PowerManager> manager) {
  std::lock_guard lock(managerMutex);
  managerInUse = std::move(manager);
}

PowerManager& CurrentPowerManager() {
  std::lock_guard lock(managerMutex);
  // Empty at first use or after SetPowerManager(nullptr), so a fresh logind manager is made here.
  if (!managerInUse) managerInUse = MakeLogindPowerManager();
  return *managerInUse;
}

}  // namespace win
