#include "media/probe.h"

#include "media/ffmpeg.h"
#include "platform/paths.h"

namespace qv::media {

namespace {

double Seconds(int64_t value, AVRational base) {
    return value == AV_NOPTS_VALUE || value <= 0 ? 0 : double(value) * av_q2d(base);
}

StreamFacts Facts(const AVStream* s) {
    StreamFacts f;
    const AVCodecParameters* p = s->codecpar;
    switch (p->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        f.kind = StreamFacts::Kind::Video;
        break;
    case AVMEDIA_TYPE_AUDIO:
        f.kind = StreamFacts::Kind::Audio;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        f.kind = StreamFacts::Kind::Subtitle;
        break;
    case AVMEDIA_TYPE_DATA:
        f.kind = StreamFacts::Kind::Data;
        break;
    default:
        break;
    }
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(p->codec_id))
        f.codec = d->long_name ? d->long_name : d->name;
    else
        f.codec = "unknown";
    f.seconds = Seconds(s->duration, s->time_base);
    f.bitRate = p->bit_rate;
    if (const AVDictionaryEntry* lang = av_dict_get(s->metadata, "language", nullptr, 0))
        f.language = lang->value;
    if (f.kind == StreamFacts::Kind::Video) {
        f.width = p->width;
        f.height = p->height;
        f.still = (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            f.rateNum = rate.num;
            f.rateDen = rate.den;
        }
        f.frames = s->nb_frames;
        if (const char* pix = av_get_pix_fmt_name(AVPixelFormat(p->format))) f.pixels = pix;
    } else if (f.kind == StreamFacts::Kind::Audio) {
        f.sampleRate = p->sample_rate;
        f.channels = p->ch_layout.nb_channels;
        f.bits = p->bits_per_coded_sample > 0 ? p->bits_per_coded_sample : p->bits_per_raw_sample;
    }
    return f;
}

} // namespace

bool ProbeMedia(const std::string& name, MediaFacts& facts, std::string& error) {
    ff::Format format;
    if (!ff::OpenInputFile(name, format, error)) return false;
    const AVFormatContext* raw = format.get();
    facts = MediaFacts{};
    facts.format = raw->iformat->long_name ? raw->iformat->long_name : raw->iformat->name;
    facts.seconds = Seconds(raw->duration, AVRational{1, AV_TIME_BASE});
    facts.bitRate = raw->bit_rate;
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        facts.streams.push_back(Facts(raw->streams[i]));
    return true;
}

} // namespace qv::media
