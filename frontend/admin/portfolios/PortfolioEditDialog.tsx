import { useEffect, useRef, useState } from 'react';
import { errorMessage, portfolioLogoUrl } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { Button, Dialog } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { LogoChooser, PortfolioFormStep, StepFooter } from './PortfolioFormSteps';
import { portfoliosApi, readLogoAddress, readPortfolio } from './api';
import {
  formFromPortfolio,
  isStepValid,
  portfolioChanges,
  type Portfolio,
  type PortfolioField,
  type PortfolioForm,
} from './portfolioForm';

const DEFAULT_FAILURE = 'Failed to update portfolio. Please try again.';

export default function PortfolioEditDialog({
  portfolio,
  open,
  onOpenChange,
  onUpdated,
}: {
  portfolio: Portfolio | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onUpdated: (portfolio: Portfolio) => void;
}) {
  const { currentPortfolio, refreshPortfolios, switchPortfolio } = useAuth();
  const [step, setStep] = useState(1);
  const [initial, setInitial] = useState<PortfolioForm>(() => formFromPortfolio(portfolio ?? {}));
  const [form, setForm] = useState<PortfolioForm>(initial);
  const [file, setFile] = useState<File | null>(null);
  const [removeLogo, setRemoveLogo] = useState(false);
  const [logoHidden, setLogoHidden] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  // Each opening starts from the record as it is now; a record saved while the dialog stays
  // open (a rejected logo after the other changes) does not start it over.
  const opened = useRef(false);
  useEffect(() => {
    if (!open) {
      opened.current = false;
      return;
    }
    if (!portfolio || opened.current) return;
    opened.current = true;
    const start = formFromPortfolio(portfolio);
    setInitial(start);
    setForm(start);
    setStep(1);
    setFile(null);
    setRemoveLogo(false);
    setLogoHidden(false);
    setError(null);
  }, [open, portfolio]);

  if (!portfolio) return null;
  const valid = isStepValid(form, step, 'edit');
  const change = (field: PortfolioField, value: string) => setForm((previous) => ({ ...previous, [field]: value }));

  const save = async () => {
    if (!valid) {
      setError('Please fill in all required fields.');
      return;
    }
    const changes = portfolioChanges(form, initial, removeLogo);
    if (Object.keys(changes).length === 0 && !file) {
      onOpenChange(false);
      return;
    }
    setBusy(true);
    setError(null);
    try {
      let result: Portfolio = portfolio;
      if (Object.keys(changes).length > 0) {
        const reply = await portfoliosApi.update(portfolio.id!, changes);
        if (!reply?.success) {
          setError(DEFAULT_FAILURE);
          return;
        }
        result = readPortfolio(reply) ?? { ...portfolio, ...changes, updated_at: new Date().toISOString() };
      }
      let uploadError: string | null = null;
      if (file) {
        try {
          const address = readLogoAddress(await portfoliosApi.uploadLogo(portfolio.id!, file));
          if (address) result = { ...result, logo_url: address, logo_version: Date.now() };
        } catch (caught) {
          uploadError = errorMessage(caught, 'Logo upload failed');
        }
      }
      onUpdated(result);
      try {
        await refreshPortfolios();
      } catch (caught) {
        console.error('Refresh portfolios after update failed', caught);
      }
      if (currentPortfolio && String(currentPortfolio.id) === String(portfolio.id)) {
        switchPortfolio({ ...currentPortfolio, ...result, id: currentPortfolio.id });
      }
      if (uploadError) {
        // The other changes are saved: the user stays on the logo step to choose another image.
        setInitial(form);
        setRemoveLogo(false);
        setError(uploadError);
        return;
      }
      setFile(null);
      setRemoveLogo(false);
      onOpenChange(false);
    } catch (caught) {
      setError(errorMessage(caught, DEFAULT_FAILURE));
    } finally {
      setBusy(false);
    }
  };

  const currentLogo = portfolio.logo_url && !file && !removeLogo && !logoHidden;
  return (
    <Dialog open={open} onOpenChange={(next) => !busy && onOpenChange(next)} title="Edit Portfolio" className="max-w-2xl">
      <div className="space-y-5">
        <div className="flex items-center justify-between text-sm text-muted-foreground">
          <span>Step {step} of 4</span>
          <span className="flex gap-1" aria-hidden="true">
            {[1, 2, 3, 4].map((dot) => (
              <span key={dot} className={`h-2 w-2 rounded-full ${dot <= step ? 'bg-primary' : 'bg-muted'}`} />
            ))}
          </span>
        </div>
        <PortfolioFormStep
          step={step}
          form={form}
          onChange={change}
          requireRegistrationDate={false}
          logo={
            <LogoChooser
              file={file}
              onFile={(chosen) => {
                setFile(chosen);
                if (chosen) setRemoveLogo(false);
              }}
              onError={setError}
            >
              {currentLogo ? (
                <div className="flex items-center gap-3 rounded-md border border-border p-2">
                  <img
                    src={portfolioLogoUrl({ logo_url: portfolio.logo_url, updated_at: portfolio.updated_at })}
                    alt="Current logo"
                    className="h-12 w-12 rounded object-contain"
                    onError={() => setLogoHidden(true)}
                  />
                  <span className="flex-1 text-sm">Current logo</span>
                  <Button variant="ghost" size="sm" onClick={() => setRemoveLogo(true)}>
                    Remove current
                  </Button>
                </div>
              ) : null}
              {removeLogo && !file ? <p className="text-sm text-muted-foreground">Logo will be removed on save.</p> : null}
            </LogoChooser>
          }
        />
        <ErrorBanner message={error} />
        <StepFooter
          step={step}
          busy={busy}
          valid={valid}
          nextLabel="Next"
          submitLabel="Update Portfolio"
          busyLabel="Updating..."
          onStep={setStep}
          onError={setError}
          onCancel={() => onOpenChange(false)}
          onSubmit={save}
        />
      </div>
    </Dialog>
  );
}
