import type { Dispatch, ReactNode, SetStateAction } from 'react';
import { Plus } from 'lucide-react';
import { toAmount } from '@/core/lib/money';
import { Button, Card, CardContent, CardHeader, CardTitle, DecimalInput, Field, Input, Textarea } from '@/core/ui';
import { AMOUNT_RULE, emptyLine, type EditorLine } from './invoiceForms';
import LineItem from './LineItem';
import { useSalesVatCodes, useServiceEntries } from './useEditorLists';

/** What the invoice and quote editors have in common: their lines and the additional information. */
export interface DocumentEditorFields {
  lines: EditorLine[];
  discount_amount: string;
  terms: string;
  notes: string;
}

type SetDocument<F extends DocumentEditorFields> = Dispatch<SetStateAction<F>>;

/** The items card: one editable row per line, with the catalogue's services to pick from. */
export function DocumentItemsCard<F extends DocumentEditorFields>({
  title,
  portfolioId,
  form,
  setForm,
  currency,
  problem,
  adjustLine = (line) => line,
}: {
  title: string;
  portfolioId: string | number | undefined;
  form: F;
  setForm: SetDocument<F>;
  currency: string;
  problem: string | null;
  /** Applied to a line the user changed, before it is stored. */
  adjustLine?: (line: EditorLine) => EditorLine;
}) {
  const services = useServiceEntries(portfolioId);
  const vatCodes = useSalesVatCodes(portfolioId);
  const setLine = (index: number, line: EditorLine) =>
    setForm((f) => ({ ...f, lines: f.lines.map((current, i) => (i === index ? line : current)) }));

  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between">
        <CardTitle>{title}</CardTitle>
        <Button variant="outline" size="sm" onClick={() => setForm((f) => ({ ...f, lines: [...f.lines, emptyLine()] }))}>
          <Plus className="h-4 w-4" aria-hidden="true" /> Add Item
        </Button>
      </CardHeader>
      <CardContent className="space-y-3">
        {form.lines.map((line, index) => (
          <LineItem
            key={line.key}
            line={line}
            index={index}
            currency={currency}
            entries={services.entries}
            entriesLoading={services.loading}
            vatCodes={vatCodes}
            canRemove={form.lines.length > 1}
            error={problem !== null && line.description.trim() === '' && toAmount(line.unit_price) > 0}
            onChange={(next) => setLine(index, adjustLine(next))}
            onRemove={() => setForm((f) => ({ ...f, lines: f.lines.filter((_, i) => i !== index) }))}
            onOpenServices={services.ensure}
          />
        ))}
      </CardContent>
    </Card>
  );
}

/** The additional-information card: the tax field the editor brings, then discount, terms and notes. */
export function DocumentExtrasCard<F extends DocumentEditorFields>({
  form,
  setForm,
  taxField,
  termsLabel,
  idPrefix,
}: {
  form: F;
  setForm: SetDocument<F>;
  taxField: ReactNode;
  termsLabel: string;
  /** Keeps the field ids unique to the editor they sit in. */
  idPrefix: string;
}) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Additional Information</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-4 md:grid-cols-2">
        {taxField}
        <Field label="Discount Amount" htmlFor={`${idPrefix}discount`}>
          <DecimalInput
            id={`${idPrefix}discount`}
            rule={AMOUNT_RULE}
            placeholder="0.00"
            value={form.discount_amount}
            onChange={(text) => setForm((f) => ({ ...f, discount_amount: text }))}
          />
        </Field>
        <Field label={termsLabel} htmlFor={`${idPrefix}terms`}>
          <Input id={`${idPrefix}terms`} value={form.terms} onChange={(e) => setForm((f) => ({ ...f, terms: e.target.value }))} />
        </Field>
        <Field label="Notes" htmlFor={`${idPrefix}notes`}>
          <Textarea
            id={`${idPrefix}notes`}
            rows={3}
            value={form.notes}
            onChange={(e) => setForm((f) => ({ ...f, notes: e.target.value }))}
          />
        </Field>
      </CardContent>
    </Card>
  );
}
