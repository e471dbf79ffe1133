import { describe, expect, it } from 'vitest';
import { employerSignatureImageUrl, signedImageUrl, signingLink } from './links';

const API = 'https://biz.example.com/business-api';

describe('signingLink', () => {
  it.each([
    ['tok', 'https://sign.example.com/', undefined, 'https://sign.example.com/contracts/sign?token=tok'],
    ['a+b', 'https://sign.example.com', undefined, 'https://sign.example.com/contracts/sign?token=a%2Bb'],
    // Inside the shell there is no public base: the service's own link, never app://localhost.
    ['tok', '', 'http://192.168.1.5:8787/contracts/sign?token=tok', 'http://192.168.1.5:8787/contracts/sign?token=tok'],
    // The service's link, built from its public address, wins over the page's own origin.
    [
      'tok',
      'http://127.0.0.1:8787',
      'https://billing.example.co.za/contracts/sign?token=tok',
      'https://billing.example.co.za/contracts/sign?token=tok',
    ],
    ['tok', 'app://localhost', undefined, ''],
    ['', 'https://sign.example.com', undefined, ''],
  ])('%s under %s', (token, base, serviceLink, expected) => {
    expect(signingLink(token, base, serviceLink)).toBe(expected);
  });
});

describe('signature image addresses', () => {
  it.each([
    ['/uploads/contract_signatures/ab.png', `${API}/public/uploads/contract_signatures/ab.png`],
    ['/public/uploads/contract_signatures/ab.png', `${API}/public/uploads/contract_signatures/ab.png`],
    ['uploads//x.png', `${API}/public/uploads/x.png`],
    ['https://cdn.example.com/s.png', 'https://cdn.example.com/s.png'],
    ['', undefined],
  ])('signed image %s', (stored, expected) => {
    expect(signedImageUrl(`${API}/`, stored)).toBe(expected);
  });

  it('removes the configured server folder prefix', () => {
    expect(signedImageUrl(API, '/srv/app/storage/uploads/s.png', '/srv/app/storage')).toBe(`${API}/public/uploads/s.png`);
  });

  it.each([
    ['/uploads/employer_signatures/e1.png', `${API}/public/uploads/employer_signatures/e1.png`],
    ['storage/other/e2.png', `${API}/public/uploads/employer_signatures/e2.png`],
    [null, undefined],
  ])('employer image %s', (stored, expected) => {
    expect(employerSignatureImageUrl(API, stored)).toBe(expected);
  });
});
