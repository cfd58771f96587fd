#!/usr/bin/env python3
"""Writes the hostile seed archives of the ZIP and package fuzz targets, byte by byte.

Run from this folder; it also copies the sample packages and the hostile seeds into
../../opc/fuzz/seeds."""
import os, shutil, struct, zlib

def local(name, body, method, crc, size, flags=0):
    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, method, 0, 0x21, crc, len(body), size, len(name), 0) + name + body

def central(name, body_len, method, crc, size, offset, flags=0):
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, flags, method, 0, 0x21, crc, body_len, size,
                       len(name), 0, 0, 0, 0, 0, offset) + name

def end(count, cd_size, cd_offset):
    return struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, cd_size, cd_offset, 0)

def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()

def archive(entries, total=None, cd_offset=None):
    """entries: (name, content, method, overrides dict)"""
    out, cds = b'', b''
    for name, content, method, o in entries:
        body = deflate(content) if method == 8 else content
        crc = o.get('crc', zlib.crc32(content))
        size = o.get('size', len(content))
        flags = o.get('flags', 0)
        offset = o.get('offset', len(out))
        if o.get('local', True):
            out += local(name, body, method, crc, size, flags)
        cds += central(name, len(body), method, crc, size, offset, flags)
    cd = len(out)
    n = len(entries) if total is None else total
    return out + cds + end(n, len(cds), cd if cd_offset is None else cd_offset)

seeds = {
    'repeated-names.zip': archive([(b'a.xml', b'<a/>', 0, {}), (b'a.xml', b'<b/>', 0, {})]),
    'repeated-utf8-flag.zip': archive([('caf\u00e9.xml'.encode(), b'1', 0, {'flags': 0x800}),
                                       ('caf\u00e9.xml'.encode(), b'2', 0, {})]),
    'unsafe-names.zip': archive([(b'../evil', b'x', 0, {}), (b'/abs', b'x', 0, {}), (b'a\\..\\b', b'x', 0, {}),
                                 (b'C:/x', b'x', 0, {}), (b'ok.xml', b'<ok/>', 0, {})]),
    'overlap.zip': archive([(b'a', b'a' * 200, 8, {}), (b'b', b'a' * 200, 8, {'offset': 0, 'local': False})]),
    'lying-sizes.zip': archive([(b'long', b't' * 1000, 8, {'size': 10}), (b'short', b't' * 1000, 8, {'size': 5000})]),
    'bomb.zip': archive([(b'bomb', bytes(4 << 20), 8, {})]),
    'bad-crc.zip': archive([(b'x.xml', b'<x/>', 0, {'crc': 1})]),
    'cd-outside.zip': archive([(b'a', b'x', 0, {})], cd_offset=0x7ffffff0),
    'declares-65535.zip': archive([(b'a', b'x', 0, {})], total=65535),
    'end-records.zip': (struct.pack('<IH', 0x06054b50, 0xffff)) * 17,
}
# An end record pointing through a ZIP64 record that declares five million entries.
body = archive([(b'a', b'x', 0, {})])[:-22]
z64 = len(body)
body += struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, 5_000_000, 5_000_000, 100, 0)
body += struct.pack('<IIQI', 0x07064b50, 0, z64, 1)
body += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xffff, 0xffff, 0xffffffff, 0xffffffff, 0)
seeds['zip64-millions.zip'] = body

os.makedirs('seeds', exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join('seeds', name), 'wb') as f:
        f.write(data)
samples = os.path.join('..', '..', '..', 'samples', 'packages')
for sample in ('sample.docx', 'sample.xlsx', 'sample.odt'):
    shutil.copy(os.path.join(samples, sample), os.path.join('seeds', sample))
with open(os.path.join(samples, 'sample.docx'), 'rb') as f:
    docx = f.read()
with open(os.path.join('seeds', 'truncated.docx'), 'wb') as f:
    f.write(docx[:len(docx) * 2 // 3])
opc = os.path.join('..', '..', 'opc', 'fuzz', 'seeds')
os.makedirs(opc, exist_ok=True)
for name in os.listdir('seeds'):
    shutil.copy(os.path.join('seeds', name), os.path.join(opc, name))
