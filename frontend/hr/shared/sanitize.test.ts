// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { cleanHtml } from './sanitize';

describe('cleanHtml', () => {
  it.each([
    '<script>alert(1)</script>',
    '<img src=x onerror=alert(1)>',
    '<a href="javascript:alert(1)">x</a>',
    '<a href=" JaVaScRiPt:alert(1)">x</a>',
    '<svg onload=alert(1)><script>alert(1)</script></svg>',
    '<iframe src="https://evil.example"></iframe>',
    '<p style="background:url(javascript:alert(1))" onclick="alert(1)">x</p>',
    '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
  ])('leaves nothing that runs: %s', (payload) => {
    const clean = cleanHtml(payload);
    expect(clean).not.toMatch(/<script|onerror|onload|onclick|javascript:|<svg|<iframe|<style|<math/i);
  });

  it('keeps the document structure', () => {
    const html =
      '<h2>Terms</h2><p><strong>a</strong> <em>b</em></p><ul><li>c</li></ul><table><tbody><tr><td colspan="2">d</td></tr></tbody></table>';
    expect(cleanHtml(html)).toBe(html);
    expect(cleanHtml('<img src="/public/uploads/s.png" alt="sig">')).toBe('<img src="/public/uploads/s.png" alt="sig">');
  });

  it.each([
    ['<p style="text-align:center">a</p>', '<p style="text-align: center">a</p>'],
    ['<h2 style="TEXT-ALIGN: right;">a</h2>', '<h2 style="text-align: right">a</h2>'],
    ['<p style="text-align: center; color: red">a</p>', '<p>a</p>'],
    ['<span style="text-align: center">a</span>', '<span>a</span>'],
  ])('keeps a text alignment and no other style: %s', (html, clean) => {
    expect(cleanHtml(html)).toBe(clean);
  });
});
