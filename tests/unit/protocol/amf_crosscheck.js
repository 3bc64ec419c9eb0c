// Cross-check of the protocol library against independent AMF implementations (amf3-ts,
// amf0-ts). Usage: node amf_crosscheck.js <node_modules dir>, with a JSON request on stdin:
//   {"decode": [{"name": ..., "codec": "amf3"|"amf0", "hex": ...}]}
// Answers on stdout:
//   {"decoded": [{"name", "json"} | {"name", "error"}],
//    "encoded": [{"name", "codec", "hex", "json"}]}
// "json" is a canonical form both sides build: byte arrays {"$bytes": hex}, dates
// {"$date": ms}, undefined {"$undefined": true}, typed arrays and sets as arrays, maps and
// arrays with named members as objects.
'use strict';
const path = require('path');
const modules = process.argv[2];
const { AMF3, Stream } = require(path.join(modules, 'amf3-ts'));
const { AMF0 } = require(path.join(modules, 'amf0-ts'));

const toHex = (bytes) => Buffer.from(bytes.map((b) => b & 0xff)).toString('hex');
const fromHex = (hex) => Array.from(Buffer.from(hex, 'hex'));

function canonical(v) {
    if (v === undefined) return { $undefined: true };
    if (v === null || typeof v === 'boolean' || typeof v === 'number' || typeof v === 'string')
        return v;
    if (v instanceof Stream) return { $bytes: toHex(v.data) };
    if (v instanceof Date) return { $date: v.getTime() };
    if (ArrayBuffer.isView(v)) return Array.from(v);
    if (v instanceof Set) return Array.from(v, canonical);
    if (v instanceof Map) {
        const o = {};
        for (const [k, x] of v) o[String(k)] = canonical(x);
        return o;
    }
    if (Array.isArray(v)) {
        const keys = Object.keys(v);
        const named = keys.some((k) => String(Number(k) >>> 0) !== k);
        if (!named) return v.map(canonical);
        const o = {};
        for (const k of keys) o[k] = canonical(v[k]);
        return o;
    }
    const o = {};
    for (const k of Object.keys(v)) o[k] = canonical(v[k]);
    return o;
}

function bytesStream(list) {
    const s = new Stream();
    for (const b of list) s.writeUnsignedByte(b);
    return s;
}

// Values encoded here and decoded by the C++ side.
function samples() {
    const shared = { SenderCode: 'teacher01', SenderName: '王老师' };
    const record = (i) => ({
        Type: 1,
        Content: '今天的午餐是饺子 ' + i,
        SenderCode: 'parent' + (i % 3),
        SenderName: '家长',
        SendTime: 1700000000 + i,
        Group: 7,
        GroupName: '小一班',
        GroupType: 'class',
    });
    const blob = bytesStream([0, 1, 2, 127, 128, 254, 255]);
    const mixed = Object.assign([], ['a', 'b'], { key: 'value' });
    return {
        amf3: {
            scalars: [0, -1, 268435455, -268435456, 268435456, -268435457, 1.5, -2.25e-300,
                      true, false, null, '', 'plain', '汉字 ✓'],
            chatMessage: { ActionCode: 0, CommandName: 'COMMAND_MESSAGE', Body: record(1) },
            offline: { ActionCode: 1, Body: [record(1), record(2), record(3)] },
            references: { a: shared, b: shared, list: [shared, shared], again: 'teacher01' },
            nested: { level1: { level2: { level3: [1, [2, [3, { deep: true }]]] } } },
            byteArray: { name: 'photo.jpg', data: blob, same: blob },
            date: new Date(Date.UTC(2024, 0, 2, 3, 4, 5, 678)),
            mixedArray: mixed,
            emptyList: [],
            emptyObject: {},
            // amf3-ts writes negative Vector.<int> items wrongly, so only positive ones.
            vectorInt: new Int32Array([1, 2, 2147483647]),
            vectorUint: new Uint32Array([0, 7, 2147483647]),
            vectorDouble: new Float64Array([0.5, -1e300]),
            // Not here: amf3-ts writes Set and Map as Vector.<Object> and Dictionary without
            // the fixed-length, type-name and weak-keys fields of the format, and the members
            // of typed (sealed) objects as name-value pairs instead of names in the traits.
        },
        amf0: {
            number: 42.5,
            string: '汉字',
            longString: 'x'.repeat(70000),
            object: { id: 3, name: 'n', flag: true, nothing: null },
            references: { a: shared, b: shared },
            ecmaArray: { value: [1, 'two', 3], expect: { 0: 1, 1: 'two', 2: 3 } },
            date: new Date(Date.UTC(2023, 5, 6)),
            undefinedValue: undefined,
        },
    };
}

let input = '';
process.stdin.on('data', (d) => (input += d));
process.stdin.on('end', () => {
    const request = JSON.parse(input || '{}');
    const out = { decoded: [], encoded: [] };
    for (const c of request.decode || []) {
        try {
            const codec = c.codec === 'amf0' ? AMF0 : AMF3;
            out.decoded.push({ name: c.name, json: canonical(codec.parse(fromHex(c.hex))) });
        } catch (e) {
            out.decoded.push({ name: c.name, error: String(e) });
        }
    }
    const all = samples();
    for (const codecName of ['amf3', 'amf0']) {
        const codec = codecName === 'amf0' ? AMF0 : AMF3;
        for (const [name, sample] of Object.entries(all[codecName])) {
            // An ECMA array comes back as a map with index keys; such samples say so.
            const value = name === 'ecmaArray' ? sample.value : sample;
            const json = name === 'ecmaArray' ? sample.expect : canonical(sample);
            try {
                out.encoded.push({ name, codec: codecName, hex: toHex(codec.stringify(value)), json });
            } catch (e) {
                out.encoded.push({ name, codec: codecName, error: String(e) });
            }
        }
    }
    process.stdout.write(JSON.stringify(out));
});
