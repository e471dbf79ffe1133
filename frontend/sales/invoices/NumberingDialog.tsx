import { useEffect, useState } from 'react';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { Field, FormDialog, Input } from '@/core/ui';
import { invoicesApi } from './api';

type Id = string | number;

/**
 * The business's invoice numbering (prefix and next number) and the terms new invoices carry.
 * The next number can only move forward: numbers already given out never come back.
 */
export default function NumberingDialog({ portfolioId, open, onClose }: { portfolioId: Id; open: boolean; onClose: () => void }) {
  const series = useEntity(
    open ? ['invoice-numbering', portfolioId] : null,
    open ? () => invoicesApi.numbering(portfolioId) : null,
  );
  const [prefix, setPrefix] = useState('');
  const [next, setNext] = useState('');
  const [terms, setTerms] = useState('');
  useEffect(() => {
    if (!series.data) return;
    setPrefix(series.data.prefix);
    setNext(String(series.data.next_number));
    setTerms(series.data.default_terms);
  }, [series.data]);
  const saving = useMutation(
    () =>
      invoicesApi.updateNumbering(portfolioId, {
        prefix,
        next_number: Number(next),
        default_terms: terms,
        version: series.data?.version ?? 0,
      }),
    [portfolioId, prefix, next, terms, series.data?.version],
    { errorMessage: 'Failed to save the invoice numbering' },
  );
  const save = async () => {
    const result = await saving.run();
    if (!result.ok) return;
    invalidate(['invoice-numbering', portfolioId]);
    onClose();
  };
  const wholeNumber = /^\d+$/.test(next.trim());
  return (
    <FormDialog
      open={open}
      title="Invoice numbering"
      description={series.data ? `The next invoice will be ${series.data.proposed_number}.` : 'Loading…'}
      busy={saving.pending}
      error={saving.error ?? series.error}
      submitLabel={saving.pending ? 'Saving…' : 'Save'}
      submitDisabled={!series.data || prefix.trim() === '' || !wholeNumber}
      onClose={onClose}
      onSubmit={save}
    >
      <Field label="Prefix" htmlFor="numbering-prefix">
        <Input id="numbering-prefix" value={prefix} onChange={(e) => setPrefix(e.target.value)} />
      </Field>
      <Field label="Next number" htmlFor="numbering-next" error={wholeNumber || next === '' ? null : 'Enter a whole number.'}>
        <Input id="numbering-next" inputMode="numeric" value={next} onChange={(e) => setNext(e.target.value)} />
      </Field>
      <Field label="Invoice terms" htmlFor="numbering-terms">
        <Input
          id="numbering-terms"
          placeholder="Payment within 30 days by EFT"
          value={terms}
          onChange={(e) => setTerms(e.target.value)}
        />
      </Field>
    </FormDialog>
  );
}
