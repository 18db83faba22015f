// Types of the bridge itself; each service's page module has its own file in ../services.
declare namespace Veyra {
  /** The services' page modules, one member per service (declared in ../services/*.d.ts). */
  interface Modules {}

  type BridgeMode = 'message' | 'tandle' | 'exec' | 'poke' | 'fragment' | 'fragment-batch';

  /** A result's message; `more` is true when the host keeps the callback for further results. */
  type Callback = (message: any, more?: boolean) => void;

  interface Exec {
    (success: Callback | null, fail: Callback | null, service: string, action: string, args?: unknown[]): void;
    nativeFetchMessages(): string;
    nativeCallback(callbackId: string, status: number, message: unknown, keepCallback: boolean | number): string;
    nativeEvalAndFetch(func: () => void): string;
  }

  /** A stream of results; clear() ends it, and no result reaches its listeners afterwards. */
  interface Stream {
    clear(): void;
  }

  /** Option fields in argument order: their JSON type, or the values allowed. */
  type OptionFields = Record<string, 'number' | 'boolean' | 'string' | 'object' | readonly unknown[]>;

  /** What a page module is given to reach its service. */
  interface Bridge {
    exec: Exec;
    /**
     * Resolves with the result's message, rejects with it; rejects at once with an Error naming
     * the <feature> line to add when the app's config.xml does not declare the service.
     */
    call<T = unknown>(service: string, action: string, args: unknown[]): Promise<T>;
    /** A stream; for a service the app does not declare, onError hears that at once (watch throws without one). */
    watch(service: string, action: string, args: unknown[], onResult: Callback, onError?: Callback | null, stop?: () => void): Stream;
    /** The module reaches this service (feature name, class name): the error for a missing one names both. */
    needs(feature: string, className: string): void;
    /** The options given, checked; throws a TypeError naming `what` and the field. */
    options(what: string, options: object | null | undefined, fields: OptionFields): Record<string, unknown>;
    /** The options as the argument list in the order of `fields`, null where absent. */
    positional(what: string, options: object | null | undefined, fields: OptionFields): unknown[];
  }

  interface ConsoleModule {
    /** Whether console.log/info/warn/error also reach the host's log ("Console" feature); on at first. */
    setForwarding(on: boolean): void;
  }

  interface Api extends Modules {
    exec: Exec;
    require(name: 'veyra/exec'): Exec;
    require(name: 'veyra/console'): ConsoleModule;
    require<K extends keyof Modules>(name: `veyra/${K}`): Modules[K];
    require(name: string): unknown;
    /** Adds a page module as veyra[name]; factory(bridge) gives it. */
    defineModule<T>(name: string, factory: (bridge: Bridge) => T): T;
    setBridgeMode(mode: BridgeMode): void;
    bridgeMode(): BridgeMode;
    fireDocumentEvent(name: string, data?: object | null, sticky?: boolean): void;
    fireWindowEvent(name: string, data?: object | null): void;
    callbackSuccess(callbackId: string, result: { status: number; message?: unknown; keepCallback?: boolean } | null): void;
    callbackError(callbackId: string, result: { status: number; message?: unknown; keepCallback?: boolean } | null): void;
    console: ConsoleModule;
  }
}

declare var veyra: Veyra.Api;

interface DocumentEventMap {
  deviceready: Event;
}
