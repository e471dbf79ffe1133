// @vitest-environment jsdom
// The shared editor cards write each field to its own key, edit the line they were used on, and
// pass a changed line through the editor's own adjustment (quotes drop the service link).
import { useState } from 'react';
import { afterEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { emptyLine, type EditorLine } from './invoiceForms';

vi.mock('./useEditorLists', () => ({
  useServiceEntries: () => ({ entries: [], loading: false, ensure: () => {} }),
  useSalesVatCodes: () => [],
}));
const { DocumentExtrasCard, DocumentItemsCard } = await import('./DocumentEditorCards');

afterEach(cleanup);

interface Doc {
  lines: EditorLine[];
  discount_amount: string;
  terms: string;
  notes: string;
}
let latest: Doc | null = null;

function Harness({ adjustLine }: { adjustLine?: (line: EditorLine) => EditorLine }) {
  const [form, setForm] = useState<Doc>({
    lines: [{ ...emptyLine(), description: 'Linked', unit_price: '100', service_id: 3 }],
    discount_amount: '',
    terms: '',
    notes: '',
  });
  latest = form;
  return (
    <>
      <DocumentItemsCard
        title="Items"
        portfolioId={4}
        form={form}
        setForm={setForm}
        currency="ZAR"
        problem={null}
        adjustLine={adjustLine}
      />
      <DocumentExtrasCard form={form} setForm={setForm} taxField={null} termsLabel="Terms" idPrefix="doc-" />
    </>
  );
}

it('writes discount, terms and notes to their own keys', () => {
  render(<Harness />);
  fireEvent.change(screen.getByLabelText('Discount Amount'), { target: { value: '12.5' } });
  fireEvent.change(screen.getByLabelText('Terms'), { target: { value: 'Net 30' } });
  fireEvent.change(screen.getByLabelText('Notes'), { target: { value: 'Thanks' } });
  expect(latest).toMatchObject({ discount_amount: '12.5', terms: 'Net 30', notes: 'Thanks' });
});

it.each([
  { name: 'keeps the link without an adjustment', adjustLine: undefined, serviceId: 3 },
  {
    name: 'drops the link when the editor adjusts lines',
    adjustLine: (line: EditorLine) => ({ ...line, service_id: undefined }),
    serviceId: undefined,
  },
])('edits the right line and $name', ({ adjustLine, serviceId }) => {
  render(<Harness adjustLine={adjustLine} />);
  fireEvent.click(screen.getByRole('button', { name: /Add Item/ }));
  const [first, second] = screen.getAllByPlaceholderText('Item description');
  fireEvent.change(second, { target: { value: 'Second' } });
  fireEvent.change(first, { target: { value: 'First' } });
  expect(latest!.lines.map((l) => l.description)).toEqual(['First', 'Second']);
  expect(latest!.lines[0].service_id).toBe(serviceId);

  fireEvent.click(screen.getByRole('button', { name: 'Remove item 1' }));
  expect(latest!.lines.map((l) => l.description)).toEqual(['Second']);
});
