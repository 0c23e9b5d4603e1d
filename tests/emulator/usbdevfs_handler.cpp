// The usbdevfs requests: capabilities, claim and release, alternate setting, reset and URBs.
#include "usbdevfs_handler.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>

namespace Emulator {

namespace {

// A control URB's buffer starts with the 8-byte setup packet; any data stage follows it.
constexpr int setup_packet_size = 8;
// A claim held by a program that the device answered late is asked again this often,
// until this long after that answer: time for umockdev to see a killed program's file go.
constexpr int claim_retry_interval_ms = 5;
constexpr int late_answer_settle_ms = 100;
// Returned as-is to USBDEVFS_GET_CAPABILITIES.
constexpr std::uint32_t capabilities =
    USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A resolved block of client memory; changes are copied back when the ioctl completes,
// so it is released only after completion.
using Resolved = std::unique_ptr<UMockdevIoctlData, ObjectUnref>;

// Returns null when the block cannot be resolved; the GError is dropped, so callers see only the
// null and answer EFAULT or fall back to defaults that fail.
Resolved resolve(UMockdevIoctlData* data, gsize offset, gsize length)
{
    GError* error = nullptr;
    Resolved resolved(umockdev_ioctl_data_resolve(data, offset, length, &error));
    if (error)
        g_error_free(error);
    return resolved;
}

} // namespace

// One deferred action. It is owned by its GSource, whose destroy notify deletes it, and the
// destructor drops the client reference taken in run_later.
struct UsbdevfsHandler::Later {
    UsbdevfsHandler* handler = nullptr;
    UMockdevIoctlClient* client = nullptr; // a reference of its own
    DeviceClock::time_point when;
    std::function<void()> what;
    GSource* source = nullptr;
    ~Later() { g_object_unref(client); }
};

// The claim starts empty; each signal carries this, which the static callbacks cast back.
UsbdevfsHandler::UsbdevfsHandler(DfuseDevice* device) : device_(device), base_(umockdev_ioctl_base_new())
{
    g_weak_ref_init(&claimant_, nullptr);
    g_signal_connect(base_, "handle-ioctl", G_CALLBACK(on_handle_ioctl), this);
    g_signal_connect(base_, "client-connected", G_CALLBACK(on_client_connected), this);
    g_signal_connect(base_, "client-vanished", G_CALLBACK(on_client_vanished), this);
}

UsbdevfsHandler::~UsbdevfsHandler()
{
    // Disconnecting first stops any callback from reaching a handler being destroyed.
    g_signal_handlers_disconnect_by_data(base_, this);
    // Destroyed outside the lock: a client let go of with its timer may take it.
    std::set<GSource*> sources;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping takes over the handler's source references; on_later then finds its source gone
        // from the set and leaves the unref to this loop. Destroying a source runs its destroy
        // notify, which deletes its Later.
        sources.swap(later_sources_);
    }
    for (GSource* source : sources) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    g_weak_ref_clear(&claimant_);
    g_object_unref(base_);
}

gboolean UsbdevfsHandler::on_handle_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
{
    // Returning TRUE claims every ioctl, unknown ones included, which handle answers with ENOTTY.
    static_cast<UsbdevfsHandler*>(self)->handle(client);
    return TRUE;
}

void UsbdevfsHandler::on_client_connected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
{
    auto* handler = static_cast<UsbdevfsHandler*>(self);
    {
        // A new open file has nothing to reap, also when it takes the address of one
        // that went without a word (a killed process).
        std::lock_guard<std::mutex> lock(handler->mutex_);
        handler->completed_.erase(client);
        // Recording the current generation makes this file stale once the device is unplugged,
        // even if one reappears in the same place.
        handler->opened_on_[client] = handler->device_->generation();
    }
    // Told outside the lock.
    handler->device_->opened();
}

void UsbdevfsHandler::on_client_vanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
{
    auto* handler = static_cast<UsbdevfsHandler*>(self);
    std::lock_guard<std::mutex> lock(handler->mutex_);
    // All per-file state goes; the claim is held weakly and needs no clearing here.
    handler->completed_.erase(client);
    handler->opened_on_.erase(client);
    handler->answering_until_.erase(client);
}

void UsbdevfsHandler::set_claimant(UMockdevIoctlClient* client)
{
    // Null releases the claim.
    g_weak_ref_set(&claimant_, client);
}

bool UsbdevfsHandler::held_by_other_than(UMockdevIoctlClient* client)
{
    auto* holder = static_cast<UMockdevIoctlClient*>(g_weak_ref_get(&claimant_));
    if (!holder)
        return false;
    // A file still referenced but disconnected holds nothing, so its claim goes with it.
    const bool held = holder != client && umockdev_ioctl_client_get_connected(holder);
    g_object_unref(holder);
    return held;
}

DeviceClock::time_point UsbdevfsHandler::claimant_answering_until() const
{
    // g_weak_ref_get takes a non-const pointer. With no claimant the epoch comes back, which makes
    // the settle check in handle fail, so the claim is refused at once.
    auto* holder = static_cast<UMockdevIoctlClient*>(g_weak_ref_get(const_cast<GWeakRef*>(&claimant_)));
    if (!holder)
        return {};
    const DeviceClock::time_point until = answering_until(holder);
    g_object_unref(holder);
    return until;
}

bool UsbdevfsHandler::opened_on_current(UMockdevIoctlClient* client)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = opened_on_.find(client);
    // A file with no record counts as current.
    return it == opened_on_.end() || it->second == device_->generation();
}

void UsbdevfsHandler::handle(UMockdevIoctlClient* client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);

    // Reaping comes before the presence check, so URBs already completed can still be reaped after
    // the device goes and reap_urb picks EAGAIN or ENODEV itself.
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        reap_urb(client, arg);
        return;
    }
    if (!device_->present() || !opened_on_current(client)) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        Resolved caps = resolve(arg, 0, sizeof(std::uint32_t));
        if (!caps) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        std::memcpy(caps->data, &capabilities, sizeof capabilities);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE: {
        Resolved number = resolve(arg, 0, sizeof(unsigned int));
        // Defaulting to 1 makes an unreadable argument fail with EINVAL; only interface 0 exists.
        unsigned int interface = 1;
        if (number)
            std::memcpy(&interface, number->data, sizeof interface);
        if (interface != 0) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        // The "held" fault stands for a program outside the bus that has claimed it.
        const bool held_outside =
            request == USBDEVFS_CLAIMINTERFACE && device_->state_folder().faults().held;
        // held_by_other_than and claimant_answering_until need mutex_ held.
        std::unique_lock<std::mutex> lock(mutex_);
        const bool held_by_other = held_outside || held_by_other_than(client);
        if (held_by_other) {
            // The holder may be a program killed while the device was still answering it:
            // its file closes once that answer is out (umockdev then sees it gone), and
            // its claim with it. Asked again until a while after its last late answer.
            const DeviceClock::time_point holder_answered =
                held_outside ? DeviceClock::time_point{} : claimant_answering_until();
            const DeviceClock::time_point now = DeviceClock::now();
            // E.g. a holder's late answer is due at T: a claim is retried every 5 ms until T + 100
            // ms, then fails with EBUSY. An outside holder's time is the epoch, so that claim
            // fails at once.
            if (holder_answered + std::chrono::milliseconds(late_answer_settle_ms) > now) {
                // run_later locks mutex_ itself, and std::mutex is not recursive.
                lock.unlock();
                run_later(client, now + std::chrono::milliseconds(claim_retry_interval_ms),
                          [this, client]() { handle(client); });
                return;
            }
            umockdev_ioctl_client_complete(client, -1, EBUSY);
            return;
        }
        // A release that gets here clears the claim; a claim takes it, also when the same file
        // claims again.
        set_claimant(request == USBDEVFS_CLAIMINTERFACE ? client : nullptr);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    case USBDEVFS_SETINTERFACE: {
        Resolved data = resolve(arg, 0, sizeof(usbdevfs_setinterface));
        // The default interface 1 makes an unreadable argument fail with EINVAL; the device model
        // decides which alternate settings exist.
        usbdevfs_setinterface setting{1, 0};
        if (data)
            std::memcpy(&setting, data->data, sizeof setting);
        const bool ok = setting.interface == 0 && device_->set_alt_setting(int(setting.altsetting));
        umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EINVAL);
        return;
    }
    // Succeeds at once; the device model does the reset.
    case USBDEVFS_RESET:
        device_->usb_reset();
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_SETCONFIGURATION:
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    case USBDEVFS_DISCARDURB: // every URB completes at once: nothing is left to discard
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    case USBDEVFS_SUBMITURB:
        submit_urb(client, arg);
        return;
    default:
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return;
    }
}

void UsbdevfsHandler::submit_urb(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    Resolved urb_data = resolve(arg, 0, sizeof(usbdevfs_urb));
    if (!urb_data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
    // Only control transfers are served, and the buffer must at least hold the setup packet.
    if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < setup_packet_size) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    // Resolves the pointer in the URB's buffer field into buffer_length bytes of the program's
    // memory.
    Resolved buffer = resolve(urb_data.get(), offsetof(usbdevfs_urb, buffer), gsize(urb->buffer_length));
    if (!buffer) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    const QByteArray setup_bytes(reinterpret_cast<char const*>(buffer->data), setup_packet_size);
    const SetupPacket setup = parse_setup_packet(setup_bytes);
    // Bit 7 of bmRequestType is the direction; set means device to host.
    const bool device_to_host = setup.request_type & 0x80;
    // E.g. buffer_length 2056 leaves room for 2048 bytes of data.
    const int room = urb->buffer_length - setup_packet_size;
    QByteArray out_data;
    // OUT data is the smaller of wLength and the room: wLength 4096 with room 2048 sends 2048
    // bytes.
    if (!device_to_host)
        out_data = QByteArray(reinterpret_cast<char const*>(buffer->data) + setup_packet_size,
                              qMin(int(setup.length), room));

    const ControlResult result = device_->control(setup, out_data);
    // A gone device fails the submission itself, and nothing is queued for reaping.
    if (result.outcome == ControlResult::gone) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    if (result.outcome == ControlResult::stalled) {
        // A stall is reported in the URB's status; the submission still succeeds and the status is
        // seen on reaping.
        urb->status = -EPIPE;
        urb->actual_length = 0;
    } else if (device_to_host) {
        // IN data beyond the room is cut off.
        const int n = qMin(result.data.size(), room);
        std::memcpy(buffer->data + setup_packet_size, result.data.constData(), size_t(n));
        urb->status = 0;
        urb->actual_length = n;
    } else {
        urb->status = 0;
        // Counts what was sent, not what the device used.
        urb->actual_length = out_data.size();
    }
    if (result.ready_at > DeviceClock::now()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Records when the answer is due, for claims made by other files meanwhile.
            answering_until_[client] = result.ready_at;
        }
        // The URB and its buffer are copied back to the program when it completes.
        auto urb = std::make_shared<Resolved>(std::move(urb_data));
        auto kept_buffer = std::make_shared<Resolved>(std::move(buffer));
        // The URB and buffer copies stay alive in the lambda until completion, so the status,
        // length and data written above reach the program only then.
        run_later(client, result.ready_at, [this, client, urb, kept_buffer]() {
            // A program whose device was pulled meanwhile hears that.
            if (!device_->present() || !opened_on_current(client))
                umockdev_ioctl_client_complete(client, -1, ENODEV);
            else
                finish_submission(client, (*urb)->client_addr);
        });
        return;
    }
    // On the immediate path urb_data and buffer go out of scope after this completion.
    finish_submission(client, urb_data->client_addr);
}

void UsbdevfsHandler::finish_submission(UMockdevIoctlClient* client, gulong urb_address)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Addresses queue in completion order, and reap_urb hands them out first in, first out.
        completed_[client].push_back(urb_address);
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

DeviceClock::time_point UsbdevfsHandler::answering_until(UMockdevIoctlClient* client) const
{
    const auto it = answering_until_.find(client);
    // The epoch when the file has no late answer.
    return it == answering_until_.end() ? DeviceClock::time_point{} : it->second;
}

void UsbdevfsHandler::run_later(UMockdevIoctlClient* client, DeviceClock::time_point when, std::function<void()> what)
{
    // Rounding up keeps the timer from firing early: 2.3 ms waits 3 ms. A time already past is
    // clamped to 0 below.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - DeviceClock::now());
    auto* later = new Later;
    later->handler = this;
    // A reference of its own keeps the client valid even if it vanishes before the timer.
    later->client = static_cast<UMockdevIoctlClient*>(g_object_ref(client));
    later->when = when;
    later->what = std::move(what);
    later->source = g_timeout_source_new(guint(std::max<std::int64_t>(0, wait.count())));
    // The source's destroy notify deletes the Later, whether the source is destroyed or its
    // callback returns G_SOURCE_REMOVE.
    g_source_set_callback(later->source, on_later, later, [](gpointer p) { delete static_cast<Later*>(p); });
    std::lock_guard<std::mutex> lock(mutex_);
    // The set holds the reference from g_timeout_source_new; attaching gives the context its own.
    later_sources_.insert(later->source);
    // The worker thread's own context: the answer goes out from where requests come in.
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(later->source, context);
    g_main_context_unref(context);
}

gboolean UsbdevfsHandler::on_later(gpointer data)
{
    auto* later = static_cast<Later*>(data);
    UsbdevfsHandler* handler = later->handler;
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(handler->mutex_);
        // Erasing tells whether the handler still holds the source's reference.
        kept = handler->later_sources_.erase(later->source) > 0;
    }
    // Otherwise the handler is going, and lets go of it itself.
    if (kept)
        g_source_unref(later->source);
    // A program that died meanwhile hears nothing.
    if (umockdev_ioctl_client_get_connected(later->client))
        later->what();
    // Each timer fires once.
    return G_SOURCE_REMOVE;
}

void UsbdevfsHandler::reap_urb(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    gulong address = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = completed_.find(client);
        if (it == completed_.end() || it->second.empty()) {
            // Never waits, for either reap request: an empty queue answers EAGAIN while the device
            // is there and ENODEV once it is gone.
            umockdev_ioctl_client_complete(client, -1, device_->present() ? EAGAIN : ENODEV);
            return;
        }
        address = it->second.front();
        it->second.pop_front();
    }
    // The argument points at a pointer-sized slot that receives the client-side address of the
    // completed URB.
    Resolved slot = resolve(arg, 0, sizeof(void*));
    if (!slot) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    std::memcpy(slot->data, &address, sizeof(void*));
    umockdev_ioctl_client_complete(client, 0, 0);
}

} // namespace Emulator
