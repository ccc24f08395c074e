/* An ALSA PCM plugin for the tests: a device that takes periods only of a
 * whole number of blocks of a fixed size, as a sound server that processes
 * in blocks does (JACK's period), in one format, rate and channel count.
 * It keeps no time: what is written is played at once, and a capture is
 * always full. Playback writes what it takes, as it took it, to `file`
 * (made afresh at each open); a capture reads the bytes of `infile`, then
 * silence. A `file` that is a named pipe stands for a sound server's
 * socket: the device opens only while someone reads it, and once the reader
 * has gone, a write fails with EPIPE, or raises SIGPIPE where the process
 * does not ignore it, as a client library's write to a dead server does;
 * the device then answers an I/O error.
 *
 *   pcm_type.fixed_period { lib "/path/to/this/module.so" }
 *   pcm.blocks { type fixed_period; block 1024; rate 44100; channels 2;
 *                format "S16_LE"; file "/path/played.raw"; infile "/path/fed.raw" }
 *
 * Put `plug` in front of it to play other formats on it.
 */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

/* Periods of 1 to 64 blocks, and 2 to 64 periods in the ring. */
#define BLOCKS_MAX 64
#define PERIODS_MIN 2
#define PERIODS_MAX 64

typedef struct {
    snd_pcm_ioplug_t io;
    /* Playback's output, or a capture's input. */
    FILE *file;
    /* Where the positions wrap, from the software parameters. */
    snd_pcm_uframes_t boundary;
    /* Always ready both ways, as the device always is: plug's rate
     * converter moves its next period only once a wait says it may. */
    int ready;
} fixed_period_t;

static int fp_start(snd_pcm_ioplug_t *io) {
    (void)io;
    return 0;
}

static int fp_stop(snd_pcm_ioplug_t *io) {
    (void)io;
    return 0;
}

static int fp_sw_params(snd_pcm_ioplug_t *io, snd_pcm_sw_params_t *params) {
    fixed_period_t *fp = io->private_data;
    return snd_pcm_sw_params_get_boundary(params, &fp->boundary);
}

/* Playback has played all that was written; a capture holds a full ring. */
static snd_pcm_sframes_t fp_pointer(snd_pcm_ioplug_t *io) {
    const fixed_period_t *fp = io->private_data;
    if (fp->boundary == 0) return -EIO;
    if (io->stream == SND_PCM_STREAM_PLAYBACK) return (snd_pcm_sframes_t)io->appl_ptr;
    return (snd_pcm_sframes_t)((io->appl_ptr + io->buffer_size) % fp->boundary);
}

static snd_pcm_sframes_t fp_transfer(snd_pcm_ioplug_t *io, const snd_pcm_channel_area_t *areas,
                                     snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    fixed_period_t *fp = io->private_data;
    const size_t frameBytes = (size_t)snd_pcm_format_physical_width(io->format) / 8 * io->channels;
    /* Interleaved: the first area's start is every channel's. */
    char *frames = (char *)areas[0].addr + (areas[0].first + areas[0].step * offset) / 8;
    if (io->stream == SND_PCM_STREAM_CAPTURE) {
        const size_t read = fp->file ? fread(frames, frameBytes, size, fp->file) : 0;
        snd_pcm_format_set_silence(io->format, frames + read * frameBytes, (unsigned)((size - read) * io->channels));
        return (snd_pcm_sframes_t)size;
    }
    if (fp->file && (fwrite(frames, frameBytes, size, fp->file) != size || fflush(fp->file) != 0)) return -EIO;
    return (snd_pcm_sframes_t)size;
}

/* `path` for writing, afresh; a named pipe only while it has a reader, and
 * then with writes that wait for it. */
static FILE *fp_open_output(const char *path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return NULL;
    const int flags = fcntl(fd, F_GETFL);
    FILE *file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? NULL : fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

static void fp_free(fixed_period_t *fp) {
    if (fp->file) fclose(fp->file);
    if (fp->ready >= 0) close(fp->ready);
    free(fp);
}

static int fp_close(snd_pcm_ioplug_t *io) {
    fp_free(io->private_data);
    return 0;
}

static const snd_pcm_ioplug_callback_t fp_callbacks = {
    .start = fp_start,
    .stop = fp_stop,
    .pointer = fp_pointer,
    .transfer = fp_transfer,
    .close = fp_close,
    .sw_params = fp_sw_params,
};

static int fp_constrain(fixed_period_t *fp, long block, long rate, long channels, snd_pcm_format_t format) {
    /* plug's converters write through a mapped ring. */
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED, SND_PCM_ACCESS_MMAP_INTERLEAVED};
    const unsigned int formats = (unsigned int)format;
    const unsigned int blockBytes = (unsigned int)(block * channels * snd_pcm_format_physical_width(format) / 8);
    unsigned int periodBytes[BLOCKS_MAX];
    int err;
    for (int i = 0; i < BLOCKS_MAX; i++) periodBytes[i] = blockBytes * (unsigned int)(i + 1);
    if ((err = snd_pcm_ioplug_set_param_list(&fp->io, SND_PCM_IOPLUG_HW_ACCESS, 2, access)) < 0 ||
        (err = snd_pcm_ioplug_set_param_list(&fp->io, SND_PCM_IOPLUG_HW_FORMAT, 1, &formats)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&fp->io, SND_PCM_IOPLUG_HW_CHANNELS, (unsigned int)channels,
                                               (unsigned int)channels)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&fp->io, SND_PCM_IOPLUG_HW_RATE, (unsigned int)rate,
                                               (unsigned int)rate)) < 0 ||
        (err = snd_pcm_ioplug_set_param_list(&fp->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, BLOCKS_MAX, periodBytes)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&fp->io, SND_PCM_IOPLUG_HW_PERIODS, PERIODS_MIN, PERIODS_MAX)) < 0)
        return err;
    return 0;
}

SND_PCM_PLUGIN_DEFINE_FUNC(fixed_period) {
    long block = 0, rate = 0, channels = 0;
    const char *formatName = "S16_LE";
    const char *file = NULL;
    const char *infile = NULL;
    snd_config_iterator_t i, next;
    (void)root;
    snd_config_for_each(i, next, conf) {
        snd_config_t *n = snd_config_iterator_entry(i);
        const char *id;
        if (snd_config_get_id(n, &id) < 0) continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0) continue;
        int err = 0;
        if (strcmp(id, "block") == 0) err = snd_config_get_integer(n, &block);
        else if (strcmp(id, "rate") == 0) err = snd_config_get_integer(n, &rate);
        else if (strcmp(id, "channels") == 0) err = snd_config_get_integer(n, &channels);
        else if (strcmp(id, "format") == 0) err = snd_config_get_string(n, &formatName);
        else if (strcmp(id, "file") == 0) err = snd_config_get_string(n, &file);
        else if (strcmp(id, "infile") == 0) err = snd_config_get_string(n, &infile);
        else err = -EINVAL;
        if (err < 0) return -EINVAL;
    }
    const snd_pcm_format_t format = snd_pcm_format_value(formatName);
    if (block <= 0 || rate <= 0 || channels <= 0 || format == SND_PCM_FORMAT_UNKNOWN) return -EINVAL;

    fixed_period_t *fp = calloc(1, sizeof(*fp));
    if (!fp) return -ENOMEM;
    const char *path = stream == SND_PCM_STREAM_PLAYBACK ? file : infile;
    fp->ready = eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fp->ready >= 0 && path)
        fp->file = stream == SND_PCM_STREAM_PLAYBACK ? fp_open_output(path) : fopen(path, "rb");
    if (fp->ready < 0 || (path && !fp->file)) {
        const int failed = errno;
        fp_free(fp);
        return -failed;
    }
    fp->io.version = SND_PCM_IOPLUG_VERSION;
    fp->io.name = "Fixed-period test PCM";
    fp->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA;
    fp->io.poll_fd = fp->ready;
    fp->io.poll_events = stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
    fp->io.callback = &fp_callbacks;
    fp->io.private_data = fp;
    int err = snd_pcm_ioplug_create(&fp->io, name, stream, mode);
    if (err < 0) {
        fp_free(fp);
        return err;
    }
    if ((err = fp_constrain(fp, block, rate, channels, format)) < 0) {
        snd_pcm_ioplug_delete(&fp->io);
        return err;
    }
    *pcmp = fp->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(fixed_period);
