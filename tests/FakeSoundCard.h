// A sound card the tests hold in their hand: a device type of two outputs that the framework's
// device manager and its selector take as any other, whose device opens or refuses as the test
// says, plays one block when asked, and stops for good (its callback told) when asked.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace testing_support
{
/** What the test sets and reads; the device manager owns the type that points here. */
struct FakeSoundCard
{
    static constexpr const char* cardType = "Test card";
    juce::StringArray outputs { "card A", "card B" };
    /** Why the next open fails; empty: it opens. */
    juce::String refusal;
    int opens = 0;
    juce::AudioIODevice* openDevice = nullptr;
    juce::AudioIODeviceCallback* callback = nullptr;

    /** The open device plays one block of 256 frames; its loudest sample, or -1 when nothing plays. */
    float playBlock()
    {
        if (openDevice == nullptr || callback == nullptr)
            return -1.0f;
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, block.getArrayOfWritePointers(), 2, 256, {});
        return block.getMagnitude (0, 256);
    }

    /** The device stops for good as a card pulled out does: its callback hears why. */
    void stop()
    {
        if (callback != nullptr)
            callback->audioDeviceError ("the output device stopped taking sound");
    }

    class Device : public juce::AudioIODevice
    {
    public:
        Device (const juce::String& deviceName, FakeSoundCard& cardToUse) : AudioIODevice (deviceName, cardType), card (cardToUse) {}
        ~Device() override { close(); }

        juce::StringArray getOutputChannelNames() override      { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override       { return {}; }
        juce::Array<double> getAvailableSampleRates() override  { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override     { return { 256 }; }
        int getDefaultBufferSize() override                     { return 256; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
        {
            close();
            if (card.refusal.isNotEmpty())
                return card.refusal;
            ++card.opens;
            active = outputs;
            opened = true;
            card.openDevice = this;
            return {};
        }

        void close() override
        {
            stop();
            if (card.openDevice == this)
                card.openDevice = nullptr;
            opened = false;
        }

        bool isOpen() override                                   { return opened; }
        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            if (newCallback != nullptr)
                newCallback->audioDeviceAboutToStart (this);
            card.callback = newCallback;
            playing = newCallback != nullptr;
        }

        void stop() override
        {
            auto* old = std::exchange (card.callback, nullptr);
            playing = false;
            if (old != nullptr && card.openDevice == this)
                old->audioDeviceStopped();
        }

        bool isPlaying() override                                { return playing; }
        juce::String getLastError() override                     { return {}; }
        int getCurrentBufferSizeSamples() override               { return 256; }
        double getCurrentSampleRate() override                   { return 48000.0; }
        int getCurrentBitDepth() override                        { return 16; }
        juce::BigInteger getActiveOutputChannels() const override { return active; }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override                 { return 0; }
        int getInputLatencyInSamples() override                  { return 0; }

    private:
        FakeSoundCard& card;
        juce::BigInteger active;
        bool opened = false, playing = false;
    };

    class Type : public juce::AudioIODeviceType
    {
    public:
        explicit Type (FakeSoundCard& cardToUse) : AudioIODeviceType (cardType), card (cardToUse) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputs) const override { return wantInputs ? juce::StringArray() : card.outputs; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            return device == nullptr || asInput ? -1 : card.outputs.indexOf (device->getName());
        }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
        {
            return card.outputs.contains (output) ? new Device (output, card) : nullptr;
        }

    private:
        FakeSoundCard& card;
    };

    /** The card as the manager's only device type, its output `name` open. */
    void installIn (juce::AudioDeviceManager& manager, const juce::String& name = "card A")
    {
        manager.addAudioDeviceType (std::make_unique<Type> (*this));
        manager.setCurrentAudioDeviceType (cardType, true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = name;
        setup.useDefaultOutputChannels = true;
        manager.setAudioDeviceSetup (setup, true);
    }
};
} // namespace testing_support
