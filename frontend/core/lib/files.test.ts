import { describe, expect, it } from 'vitest';
import { toCsv } from './files';

describe('toCsv', () => {
  it.each([
    ['plain cells', [['a', 1, null]], 'a,1,\r\n'],
    ['quotes, commas and line breaks', [['say "hi"', 'a,b', 'x\ny']], '"say ""hi""","a,b","x\ny"\r\n'],
    ['formula starts', [['=SUM(A1)', '+27 21', '-5+cmd', '@cmd']], "'=SUM(A1),'+27 21,'-5+cmd,'@cmd\r\n"],
    ['negative amounts stay numbers', [[-10, '-12.50']], '-10,-12.50\r\n'],
    ['a neutralised cell that also needs quotes', [['=a,b']], `"'=a,b"\r\n`],
    [
      'several rows',
      [
        ['h1', 'h2'],
        ['v1', 'v2'],
      ],
      'h1,h2\r\nv1,v2\r\n',
    ],
  ])('%s', (_name, rows, expected) => {
    expect(toCsv(rows)).toBe(expected);
  });
});
