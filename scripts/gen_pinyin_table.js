#!/usr/bin/env node
// Generates app/contacts/data/PinYinTable.h: the syllable -> characters table behind
// PinYinHelper, covering exactly the 6,763 GB 2312 Hanzi, each under one syllable.
//
// Developer tool only; the generated file is committed. Run it with:
//   npm install --prefix /tmp/pinyin-gen pinyin-pro@3.29.5
//   NODE_PATH=/tmp/pinyin-gen/node_modules node scripts/gen_pinyin_table.js
//
// Character set: every cell of GB 2312 rows 16-87 (cells 1-94) is decoded by iconv; cells
// iconv rejects (the five empty cells at the end of row 55) are skipped. The result must be
// 6,763 characters, and node's decoder must agree character for character.
//
// Readings: the first (most common) reading pinyin-pro gives, without tones, ü written v.
// Then, in this order, until the reading is one of the 398 keys below:
//   1. fixed readings: the surname characters keep their everyday reading, so that every
//      build gives the same results (单 dan, 曾 zeng, 解 jie, 仇 chou, 区 qu, 朴 pu,
//      查 cha, 翟 di, 覃 tan, 尉 wei); 嗯 has only the syllabic nasal ng, filed under en;
//   2. ü before e is spelled u: lve -> lue, nve -> nue (lv and nv stay);
//   3. otherwise the first of the character's other readings that is a key
//      (佛 fo -> fu, 俩 lia -> liang, 能 neng -> nai, 诶 ei -> xi);
//   4. anything still unmatched stops the script, so a new library version can never
//      file a character under a syllable that is not a key.
// No standard reading of any GB 2312 character is bia, so that row stays empty.

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { pinyin } = require('pinyin-pro');

const KEYS = `a ai an ang ao ba bai ban bang bao bei ben beng bi bia bian biao bie bin bing bo bu
ca cai can cang cao ce cen ceng cha chai chan chang chao che chen cheng chi chong chou chu
chuai chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de deng
di dia dian diao die ding diu dong dou du duan dui dun duo e en er fa fan fang fei fen feng fou
fu ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo ha hai han
hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo ji jia jian jiang jiao jie
jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke ken keng kong kou ku kua kuai kuan
kuang kui kun kuo la lai lan lang lao le lei leng li lian liang liao lie lin ling liu long lou
lu luan lue lun luo lv ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou
mu na nai nan nang nao ne nei nen ni nian niang niao nie nin ning niu nong nou nu nuan nue nuo
nv o ou pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu qi qia qian qiang
qiao qie qin qing qiong qiu qu quan que qun ran rang rao re ren reng ri rong rou ru ruan rui
run ruo sa sai san sang sao se sen seng sha shai shan shang shao she shen sheng shi shou shu
shua shuai shuan shuang shui shun shuo si song sou su suan sui sun suo ta tai tan tang tao te
teng ti tian tiao tie ting tong tou tu tuan tui tun tuo wa wai wan wang wei wen weng wo wu xi
xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun ya yan yang yao ye yi yin ying yo
yong you yu yuan yue yun za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhen
zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun
zuo`.split(/\s+/);

const FIXED = {
    单: 'dan', 曾: 'zeng', 解: 'jie', 仇: 'chou', 区: 'qu',
    朴: 'pu', 查: 'cha', 翟: 'di', 覃: 'tan', 尉: 'wei',
    嗯: 'en',
};

function fail(message) {
    console.error('gen_pinyin_table: ' + message);
    process.exit(1);
}

function gb2312Hanzi() {
    // One cell per line; iconv -c drops the cells it cannot decode, leaving their lines empty.
    const bytes = [];
    for (let row = 16; row <= 87; ++row)
        for (let cell = 1; cell <= 94; ++cell)
            bytes.push(0xa0 + row, 0xa0 + cell, 0x0a);
    let decoded;
    try {
        decoded = execFileSync('iconv', ['-c', '-f', 'GB2312', '-t', 'UTF-8'],
                               { input: Buffer.from(bytes), stdio: ['pipe', 'pipe', 'ignore'] });
    } catch (e) {
        decoded = e.stdout; // -c exits non-zero when it dropped something
    }
    const lines = decoded.toString('utf8').split('\n');
    if (lines.length !== 72 * 94 + 1) fail('unexpected iconv output');

    const node = new TextDecoder('gb2312');
    const chars = [];
    for (let i = 0; i < 72 * 94; ++i) {
        const ch = lines[i];
        if (ch === '') continue;
        const row = 16 + Math.floor(i / 94), cell = 1 + (i % 94);
        if ([...ch].length !== 1) fail(`cell ${row}-${cell} decodes to ${JSON.stringify(ch)}`);
        if (node.decode(Uint8Array.from([0xa0 + row, 0xa0 + cell])) !== ch)
            fail(`decoders disagree on cell ${row}-${cell}`);
        chars.push(ch);
    }
    if (chars.length !== 6763) fail(`GB 2312 has ${chars.length} Hanzi, expected 6763`);
    if (new Set(chars).size !== chars.length) fail('duplicate characters');
    return chars;
}

function readingsOf(ch) {
    return pinyin(ch, { toneType: 'none', v: true, multiple: true, type: 'array' });
}

function keyOf(ch, keys) {
    if (FIXED[ch]) return FIXED[ch];
    const first = pinyin(ch, { toneType: 'none', v: true, type: 'array' })[0];
    const spelled = (s) => s.replace(/^([ln])ve$/, '$1ue');
    if (keys.has(spelled(first))) return spelled(first);
    const other = readingsOf(ch).map(spelled).find((r) => keys.has(r));
    if (other) return other;
    fail(`no key for ${ch} (readings ${readingsOf(ch).join(', ')})`);
}

function main() {
    if (KEYS.length !== 398 || new Set(KEYS).size !== 398) fail('key list is not 398 keys');
    const keys = new Set(KEYS);
    const rows = new Map(KEYS.map((k) => [k, []]));
    for (const ch of gb2312Hanzi()) rows.get(keyOf(ch, keys)).push(ch);

    for (const [ch, key] of Object.entries(FIXED))
        if (!rows.get(key).includes(ch)) fail(`${ch} is not under ${key}`);
    for (const ch of gb2312Hanzi())
        if (ch.charCodeAt(0) < 0x4e00 || ch.charCodeAt(0) > 0x9fa5)
            fail(`${ch} lies outside U+4E00..U+9FA5`);

    const version = require('pinyin-pro/package.json').version;
    let out = '';
    out += '// Generated by scripts/gen_pinyin_table.js from the GB 2312 Hanzi and the readings\n';
    out += `// of pinyin-pro ${version}. Do not edit; change the script and run it again.\n`;
    out += '// clang-format off\n';
    out += '// Included by PinYinHelper.cpp only, which builds its reverse index from it at compile time.\n';
    out += '#pragma once\n\n';
    out += '#include "contacts/PinYinHelper.h"\n\n';
    out += 'namespace {\n';
    out += 'constexpr std::array<PinYinHelper::Row, 398> kPinYinRows = {{\n';
    for (const key of KEYS) out += `    {"${key}", u"${rows.get(key).join('')}"},\n`;
    out += '}};\n';
    out += '} // namespace\n';

    const target = path.join(__dirname, '..', 'app', 'contacts', 'data', 'PinYinTable.h');
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, out);

    const sizes = KEYS.map((k) => [k, rows.get(k).length]).sort((a, b) => b[1] - a[1]);
    console.log(`wrote ${target}`);
    console.log('largest rows: ' + sizes.slice(0, 7).map(([k, n]) => `${k} ${n}`).join(', '));
    console.log('empty rows: ' + (sizes.filter(([, n]) => n === 0).map(([k]) => k).join(', ') || 'none'));
}

main();
