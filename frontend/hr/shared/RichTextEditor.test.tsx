// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import RichTextEditor from './RichTextEditor';

// jsdom lays nothing out; the editor asks where the caret is after each change.
const noRects = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
const zeroRect = () => new DOMRect(0, 0, 0, 0);
for (const proto of [Element.prototype, Range.prototype]) {
  Object.assign(proto, { getClientRects: noRects, getBoundingClientRect: zeroRect });
}
document.elementFromPoint = () => null;

const LOGO =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
const BODY =
  `<p><img src="${LOGO}" alt="Logo"></p>` +
  '<h2 style="text-align: center">Terms</h2>' +
  '<ol><li><p>First clause</p></li><li><p>Second clause</p></li></ol>' +
  '<table><tbody><tr><th><p>Item</p></th><th><p>Value</p></th></tr><tr><td><p>Notice</p></td><td><p>30 days</p></td></tr></tbody></table>';

describe('RichTextEditor', () => {
  afterEach(cleanup);
  it('keeps tables, images, numbered lists and alignment through typing', async () => {
    const onChange = vi.fn();
    render(<RichTextEditor value={BODY} onChange={onChange} label="Body" />);
    const box = screen.getByRole('textbox', { name: 'Body' });
    expect(box.querySelector('img')?.getAttribute('src')).toBe(LOGO);
    await userEvent.click(box.querySelector('h2')!);
    await userEvent.keyboard('!');
    await waitFor(() => expect(onChange).toHaveBeenCalled());
    const saved = onChange.mock.calls.at(-1)![0] as string;
    expect(saved).toContain(`src="${LOGO}"`);
    expect(saved).toMatch(/<h2 style="text-align: center;?">/);
    expect(saved).toMatch(/<ol><li><p>First clause<\/p><\/li><li><p>Second clause<\/p><\/li><\/ol>/);
    // Each cell stays its own cell: nothing runs "ItemValue" together.
    expect(saved).toMatch(/<th[^>]*><p>Item<\/p><\/th><th[^>]*><p>Value<\/p><\/th>/);
    expect(saved).toMatch(/<td[^>]*><p>Notice<\/p><\/td><td[^>]*><p>30 days<\/p><\/td>/);
  });

  it('keeps a pasted table as a table', async () => {
    const onChange = vi.fn();
    render(<RichTextEditor value="<p>Start</p>" onChange={onChange} label="Body" />);
    const box = screen.getByRole('textbox', { name: 'Body' });
    await userEvent.click(box.querySelector('p')!);
    await userEvent.paste({
      getData: (type: string) =>
        type === 'text/html' ? '<table><tr><td>A</td><td>B</td></tr></table>' : type === 'text/plain' ? 'A\tB' : '',
      types: ['text/html', 'text/plain'],
      files: [],
      items: [],
    } as unknown as DataTransfer);
    await waitFor(() => expect(onChange.mock.calls.at(-1)?.[0]).toMatch(/<td[^>]*><p>A<\/p><\/td><td[^>]*><p>B<\/p><\/td>/));
  });

  it('inserts a placeholder from the picker', async () => {
    const onChange = vi.fn();
    render(<RichTextEditor value="<p>Dear </p>" onChange={onChange} label="Body" />);
    await userEvent.click(screen.getByRole('textbox', { name: 'Body' }).querySelector('p')!);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Insert placeholder' }), '[Employee Full Name]');
    await waitFor(() => expect(onChange.mock.calls.at(-1)?.[0]).toContain('[Employee Full Name]'));
  });
});
