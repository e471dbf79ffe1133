import { useEffect, useState } from 'react';
import { fieldErrors, requireSuccess } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Dialog } from '@/core/ui';
import { ErrorBanner, FieldMessages } from '@/core/ui/Feedback';
import { LogoChooser, PortfolioFormStep } from './PortfolioFormSteps';
import {
  CREATE_DEFAULTS,
  isStepValid,
  withNameChange,
  type Portfolio,
  type PortfolioField,
  type PortfolioForm,
} from './portfolioForm';
import { portfoliosApi, readPortfolio } from './api';
import { StepProgress } from '@/core/ui/StepProgress';

const STEP_LABELS = ['Business', 'Contact', 'Address', 'Settings'];
const DEFAULT_FAILURE = 'Failed to create portfolio. Please try again.';

export default function PortfolioCreateDialog({
  open,
  onOpenChange,
  onCreated,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Called with the new portfolio; without one in the reply, the host reloads its list. */
  onCreated: (portfolio: Portfolio | undefined) => void;
}) {
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<PortfolioForm>(CREATE_DEFAULTS);
  const [file, setFile] = useState<File | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [fields, setFields] = useState<Record<string, string>>({});
  const saving = useMutation(async () => requireSuccess(await portfoliosApi.create(form, file), DEFAULT_FAILURE), [], {
    errorMessage: DEFAULT_FAILURE,
  });
  const busy = saving.pending;
  const { reset: resetSaving } = saving;

  // Every opening starts at the first step with empty fields: a cancelled create leaves nothing behind.
  useEffect(() => {
    if (!open) return;
    setStep(1);
    setForm(CREATE_DEFAULTS);
    setFile(null);
    setError(null);
    setFields({});
    resetSaving();
  }, [open, resetSaving]);

  const valid = isStepValid(form, step, 'create');

  const change = (field: PortfolioField, value: string) =>
    setForm((previous) => (field === 'name' ? withNameChange(previous, value) : { ...previous, [field]: value }));

  const submit = async () => {
    if (!valid) {
      setError('Please fill in all required fields.');
      return;
    }
    setError(null);
    const result = await saving.run();
    if (!result.ok) {
      setFields(fieldErrors(result.error));
      return;
    }
    onCreated(readPortfolio(result.value));
    onOpenChange(false);
  };

  const next = () => {
    if (!valid) {
      setError('Please fill in all required fields before continuing.');
      return;
    }
    setError(null);
    setStep((current) => current + 1);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !busy && onOpenChange(next)} title="Create New Portfolio" className="max-w-2xl">
      <div className="space-y-5">
        <StepProgress labels={STEP_LABELS} step={step} />
        <PortfolioFormStep
          step={step}
          form={form}
          onChange={change}
          requireRegistrationDate
          logo={<LogoChooser file={file} onFile={setFile} onError={setError} />}
        />
        <ErrorBanner message={error ?? saving.error} />
        <FieldMessages errors={fields} />
        <div className="flex justify-between gap-2">
          <div>
            {step > 1 ? (
              <Button
                variant="outline"
                onClick={() => {
                  setError(null);
                  setStep((current) => current - 1);
                }}
                disabled={busy}
              >
                Back
              </Button>
            ) : null}
          </div>
          <div className="flex gap-2">
            <Button variant="outline" onClick={() => onOpenChange(false)} disabled={busy}>
              Cancel
            </Button>
            {step < 4 ? (
              <Button onClick={next} aria-disabled={!valid} className={valid ? undefined : 'opacity-50'}>
                Next Step
              </Button>
            ) : (
              <Button onClick={submit} disabled={busy}>
                {busy ? 'Creating Portfolio...' : 'Create Portfolio'}
              </Button>
            )}
          </div>
        </div>
      </div>
    </Dialog>
  );
}
