import { describe, expect, it } from 'vitest';
import { frameLogoUrl } from './frameLogo';

const publicUrl = (path: string) =>
  /^https?:\/\//i.test(path) ? path : `http://127.0.0.1:8787/business-api/public${path}`;

describe('frameLogoUrl', () => {
  it.each([
    ['no portfolio', null, ''],
    ['no logo', { logo_url: '' }, ''],
    ['plain path', { logo_url: '/uploads/a.png' }, 'http://127.0.0.1:8787/business-api/public/uploads/a.png'],
    ['escaped slashes', { logo_url: '\\/uploads\\/a.png' }, 'http://127.0.0.1:8787/business-api/public/uploads/a.png'],
    ['numeric version kept as it is', { logo_url: '/a.png', logo_version: 3 },
      'http://127.0.0.1:8787/business-api/public/a.png?v=3'],
    ['numeric text version kept as it is', { logo_url: '/a.png', logo_version: '12' },
      'http://127.0.0.1:8787/business-api/public/a.png?v=12'],
    ['date version becomes milliseconds', { logo_url: 'https://cdn.test/a.png', updated_at: '2024-01-02T03:04:05Z' },
      `https://cdn.test/a.png?v=${Date.parse('2024-01-02T03:04:05Z')}`],
    ['logo_version wins over updated_at', { logo_url: 'https://cdn.test/a.png', logo_version: 'r 7', updated_at: '2024-01-02' },
      'https://cdn.test/a.png?v=r%207'],
    ['existing query gets &', { logo_url: 'https://cdn.test/a.png?size=2', logo_version: 'x' },
      'https://cdn.test/a.png?size=2&v=x'],
  ])('%s', (_name, portfolio, expected) => {
    expect(frameLogoUrl(portfolio, publicUrl)).toBe(expected);
  });

  it('falls back to the raw path when the public address cannot be built', () => {
    expect(frameLogoUrl({ logo_url: '/a.png' }, () => { throw new Error('bad base'); })).toBe('/a.png');
  });
});
